/*
 * Finds header lines by walking the request from CR LF to CR LF and comparing names ASCII
 * case-insensitively through asciiLower, then copies the trimmed value into fresh memory.
 * read_header keeps a missing line apart from a failed copy; header_value drops that difference
 * and keeps only the text.
 */
#include "hoardbox/request_headers.h"

#include <cstdlib>
#include <cstring>

#include "base/ascii_case.h"

namespace hoardbox {

namespace {

constexpr char k_property_list_prefix[] = "pluginlist(";

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool ascii_prefix_ieq(const char* text, size_t text_length, const char* prefix,
                      size_t prefix_length) {
    if (text_length < prefix_length) return false;
    for (size_t i = 0; i < prefix_length; ++i)
        if (asciiLower(text[i]) != asciiLower(prefix[i])) return false;
    return true;
}

struct HeaderValue {
    const char* begin;
    const char* end;
};

// The untrimmed span of the header's value, or {null, null}.
HeaderValue find_header(const char* request, const char* name) {
    const size_t name_length = std::strlen(name);
    const char* line = request;
    for (;;) {
        const char* line_end = std::strstr(line, "\r\n");
        const size_t length = line_end != nullptr ? static_cast<size_t>(line_end - line)
                                                  : std::strlen(line);
        // An empty line ends the headers, so nothing after the blank line that closes them is
        // searched.
        if (length == 0) break;
        // The colon must follow the name directly. For "Reference1", the line "Reference10: x" is
        // rejected because its byte after the name is '0', and "Reference1 : x" is rejected as
        // well.
        if (length > name_length && line[name_length] == ':' &&
            ascii_prefix_ieq(line, length, name, name_length))
            return HeaderValue{line + name_length + 1, line + length};
        if (line_end == nullptr) break;
        line = line_end + 2;
    }
    return HeaderValue{nullptr, nullptr};
}

}  // namespace

HeaderText read_header(const char* request, const char* name) {
    HeaderValue value = find_header(request, name);
    // present stays true even when the value trims to empty or the copy below fails.
    if (value.begin == nullptr) return HeaderText{false, nullptr};
    while (value.begin < value.end && is_blank(*value.begin))
        ++value.begin;
    while (value.end > value.begin && is_blank(value.end[-1]))
        --value.end;
    const size_t length = static_cast<size_t>(value.end - value.begin);
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy != nullptr) {
        std::memcpy(copy, value.begin, length);
        copy[length] = '\0';
    }
    return HeaderText{true, copy};
}

char* header_value(const char* request, const char* name) {
    return read_header(request, name).value;
}

bool ascii_ieq(const char* a, const char* b) {
    const size_t length = std::strlen(a);
    return length == std::strlen(b) && ascii_prefix_ieq(a, length, b, length);
}

bool ascii_starts_ieq(const char* id) {
    return ascii_prefix_ieq(id, std::strlen(id), k_property_list_prefix,
                            sizeof k_property_list_prefix - 1);
}

}  // namespace hoardbox
