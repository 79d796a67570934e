// SHIORI/3.0 texts around a dictionary's `request` function: the request the
// engine builds from a command's fields and the response it reads back.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using HeaderMap = std::map<std::string, std::string>;

// Start line, the default headers the caller did not give (compared without
// case), the ID line, the caller's headers in byte order of their names, the
// references, and the empty line; every line ends with CRLF.
std::string buildShioriRequest(const std::string& method, const std::string& id,
                               const HeaderMap& headers, const std::vector<std::string>& refs);

struct ShioriResponse {
    int32_t status = 0;                       // 0 when the status line does not give one
    HeaderMap headers{{"Charset", "UTF-8"}};  // names are case-sensitive keys
    std::string value;                        // the "Value" header, if any
};

// Reads the status line and the header lines up to the first empty line.
ShioriResponse parseShioriResponse(std::string_view text);

// An event ("On...", not "OnTranslate") whose value, trimmed, is a whole
// finite decimal number: such a value is a control answer, not a script.
bool isNumericEventControlValue(std::string_view id, std::string_view value);

// Events whose NOTIFY is answered 204 without a value, whatever the
// dictionary returned.
bool isNotifyReturnIgnored(const std::string& id);
