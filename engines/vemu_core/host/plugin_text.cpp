/*
 * Checks the framing of PLUGIN/2.0 text in both directions. A request must open with one of the
 * accepted start lines, and a response must name a known protocol and a status from 100 to 599.
 * Both must fit the size limit and contain the empty line that ends the header block.
 */
#include "host/plugin_text.h"

#include <array>

namespace {

constexpr std::array<std::string_view, 4> kRequestStartLines{
    "GET PLUGIN/2.0",
    "NOTIFY PLUGIN/2.0",
    "GET PLUGIN/2.0M",
    "NOTIFY PLUGIN/2.0M",
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool hasClosingEmptyLine(std::string_view text) {
    return text.find("\r\n\r\n") != std::string_view::npos;
}

}  // namespace

bool isValidPluginRequest(std::string_view wire) {
    // With no CRLF, find gives npos, so the whole text is taken as the start line; it then matches
    // only if it equals an accepted line exactly.
    const std::string_view startLine = wire.substr(0, wire.find("\r\n"));
    bool knownStart = false;
    for (std::string_view accepted : kRequestStartLines)
        knownStart = knownStart || startLine == accepted;
    return knownStart && wire.size() <= kMaxPluginMessageBytes &&
           wire.find('\0') == std::string_view::npos && hasClosingEmptyLine(wire);
}

bool isValidPluginResponse(std::string_view response, int32_t& status) {
    const size_t blank = response.find(' ');
    const std::string_view protocol = response.substr(0, blank);
    status = 0;
    // Requires at least three characters after the blank so that digits[0..2] are in range;
    // "PLUGIN/2.0 204 No Content" gives 204.
    if (blank != std::string_view::npos && response.size() - blank > 3) {
        const std::string_view digits = response.substr(blank + 1, 3);
        if (isDigit(digits[0]) && isDigit(digits[1]) && isDigit(digits[2]))
            status = (digits[0] - '0') * 100 + (digits[1] - '0') * 10 + (digits[2] - '0');
    }
    return (protocol == "PLUGIN/2.0" || protocol == "PLUGIN/2.0M") && status >= 100 &&
           status <= 599 && response.size() <= kMaxPluginMessageBytes &&
           hasClosingEmptyLine(response);
}
