// Fuzz entry point for SHIORI/3.0 texts: the request built from a command's
// fields and the parse of the response a dictionary returns. The input's
// lines are the method, the id, header lines "name:value" up to an empty
// line, then the references; the whole input is also read as a response.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/shiori_text.h"

namespace {

std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    size_t from = 0;
    while (from <= text.size()) {
        const size_t end = text.find('\n', from);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(from));
            break;
        }
        lines.emplace_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

// Whatever the parse read, the result value is the "Value" header it kept.
void checkResponse(std::string_view text) {
    const ShioriResponse response = parseShioriResponse(text);
    const auto value = response.headers.find("Value");
    if (value != response.headers.end() && value->second != response.value) std::abort();
    if (value == response.headers.end() && !response.value.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = linesOf(input);
    const std::string method = lines.size() > 0 ? lines[0] : "GET";
    const std::string id = lines.size() > 1 ? lines[1] : "";
    HeaderMap headers;
    std::vector<std::string> refs;
    size_t i = 2;
    for (; i < lines.size() && !lines[i].empty(); ++i) {
        const size_t colon = lines[i].find(':');
        headers[lines[i].substr(0, colon)] =
            colon == std::string::npos ? "" : lines[i].substr(colon + 1);
    }
    for (++i; i < lines.size(); ++i)
        refs.push_back(lines[i]);

    const std::string request = buildShioriRequest(method, id, headers, refs);
    if (!request.ends_with("\r\n\r\n") && !request.ends_with("\r\n")) std::abort();
    checkResponse(request);
    checkResponse(input);
    for (const std::string& ref : refs)
        isNumericEventControlValue(id, ref);
    isNotifyReturnIgnored(id);
    return 0;
}
