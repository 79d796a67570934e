// Texts the plug-in tests share: sample words in both charsets, the
// plug-in's own status responses, and the hexadecimal form of bytes.
#pragma once

#include <string>

namespace tavra::testing {

inline const std::string kNipponUtf8 = "\xe6\x97\xa5\xe6\x9c\xac";
inline const std::string kNipponCp932 = "\x93\xfa\x96\x7b";
inline const std::string kNotLoaded = "PLUGIN/2.0 503 Not Loaded\r\nCharset: UTF-8\r\n\r\n";
inline const std::string kHelperFailure = "PLUGIN/2.0 502 Helper Failure\r\nCharset: UTF-8\r\n\r\n";

// Lower-case hexadecimal, two digits per byte.
inline std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text.push_back(digits[c >> 4]);
        text.push_back(digits[c & 15]);
    }
    return text;
}

}  // namespace tavra::testing
