/*
 * Reads header values from request text made of CRLF-separated lines, matching names ASCII
 * case-insensitively and trimming blanks from values.
 */
#include "toolnest/request_text.h"

#include "base/ascii_case.h"

namespace toolnest {

namespace {

std::string_view trim_blanks(std::string_view text) {
    // Only spaces and tabs are trimmed; an all-blank text gives an empty view.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

bool equals_ascii_case_insensitive(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

std::optional<std::string> header_value(std::string_view request, std::string_view name) {
    size_t start = 0;
    while (start <= request.size()) {
        const size_t end = request.find("\r\n", start);
        const std::string_view line =
            request.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // An empty line ends the header block, so later lines are never searched; a request that
        // ends in CRLF stops here too.
        if (line.empty()) return std::nullopt;
        // The name must be followed at once by a colon: for "id: 7" and the name "ID" the value is
        // "7", and the first matching line wins.
        if (line.size() > name.size() && line[name.size()] == ':' &&
            equals_ascii_case_insensitive(line.substr(0, name.size()), name))
            return std::string(trim_blanks(line.substr(name.size() + 1)));
        if (end == std::string_view::npos) return std::nullopt;
        start = end + 2;
    }
    return std::nullopt;
}

std::optional<std::string> request_id(std::string_view request) {
    return header_value(request, "ID");
}

}  // namespace toolnest
