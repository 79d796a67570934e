/*
 * Validates a PLUGIN start line and rewrites the 2.0M form into 2.0 by deleting one byte. A bad
 * line raises an exception instead of returning an error value.
 */
#include "orlek_helper/start_line.h"

#include <stdexcept>
#include <string_view>

namespace tavra::orlek_helper {

namespace {

constexpr const char* kProtocol = "protocol";

bool isAnyOf(std::string_view line, std::string_view first, std::string_view second) {
    return line == first || line == second;
}

}  // namespace

std::string engineRequest(std::string request) {
    const std::size_t lineEnd = request.find("\r\n");
    const std::string_view startLine = std::string_view(request).substr(0, lineEnd);
    if (isAnyOf(startLine, "GET PLUGIN/2.0", "NOTIFY PLUGIN/2.0")) return request;
    if (!isAnyOf(startLine, "GET PLUGIN/2.0M", "NOTIFY PLUGIN/2.0M") ||
        lineEnd == std::string::npos) {
        throw std::runtime_error(kProtocol);
    }
    // The M is the byte just before CR: in "GET PLUGIN/2.0M\r\n" lineEnd is 15, so index 14 is
    // erased.
    request.erase(lineEnd - 1, 1);
    return request;
}

}  // namespace tavra::orlek_helper
