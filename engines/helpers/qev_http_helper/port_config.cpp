// The configuration file is ghost content, so a line is matched by a single
// linear scan: no backtracking engine, whose recursion a long line could
// drive past the end of the stack.
#include "qev_http_helper/port_config.h"

#include <algorithm>
#include <string>

#include "base/regular_file.h"
#include "qev_http_helper/http_limits.h"

namespace tavra::qev {

namespace {

constexpr std::string_view kPortKey = "localhost_number,";
constexpr std::string_view kTrimmed = " \t\r";
// White space as the C locale knows it.
constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t skipWhiteSpace(std::string_view text, std::size_t at) {
    while (at < text.size() && kWhiteSpace.find(text[at]) != std::string_view::npos) ++at;
    return at;
}

bool usablePort(long long value) {
    return value >= kLowestPort && value <= kHighestPort &&
           std::find(std::begin(kReservedPorts), std::end(kReservedPorts), value) ==
               std::end(kReservedPorts);
}

// The digits as a number, or nothing when they do not fit in 64 bits.
std::optional<long long> digitsValue(std::string_view digits) {
    constexpr long long kMax = 0x7fffffffffffffffLL;
    long long value = 0;
    for (const char c : digits) {
        const int digit = c - '0';
        if (value > (kMax - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

std::string_view trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kTrimmed);
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(kTrimmed);
    return text.substr(first, last - first + 1);
}

std::optional<int> portFromLine(std::string_view line) {
    if (!line.starts_with(kPortKey)) return std::nullopt;
    const std::size_t digitsStart = skipWhiteSpace(line, kPortKey.size());
    std::size_t digitsEnd = digitsStart;
    while (digitsEnd < line.size() && isDigit(line[digitsEnd])) ++digitsEnd;
    if (digitsEnd == digitsStart || skipWhiteSpace(line, digitsEnd) != line.size())
        return std::nullopt;
    const auto value = digitsValue(line.substr(digitsStart, digitsEnd - digitsStart));
    if (!value || !usablePort(*value)) return kDefaultPort;
    return static_cast<int>(*value);
}

int readPort(const std::filesystem::path& configFile) {
    int port = kDefaultPort;
    std::string line;
    const auto takeLine = [&] {
        if (const auto linePort = portFromLine(trim(line))) port = *linePort;
        line.clear();
    };
    // Only a regular file is read, so a link to a device or a pipe without
    // a writer can neither feed the reader forever nor hold up the start.
    forEachChunk(configFile.string(), [&](std::string_view chunk) {
        for (std::size_t end; (end = chunk.find('\n')) != std::string_view::npos;) {
            line.append(chunk.substr(0, end));
            takeLine();
            chunk.remove_prefix(end + 1);
        }
        line.append(chunk);
        return true;
    });
    if (!line.empty()) takeLine();
    return port;
}

}  // namespace tavra::qev
