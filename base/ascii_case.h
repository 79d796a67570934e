// Locale-free ASCII case folding for names and option words.
#pragma once

#include <string>
#include <string_view>

// Lower-cases A-Z only; every other byte, including bytes of multi-byte
// characters, is kept as it is.
inline char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string asciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = asciiLower(c);
    return out;
}
