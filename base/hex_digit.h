// Hexadecimal digits, in either case.
#pragma once

#include <cstdint>

namespace tavra::base {

// The value of one hexadecimal digit (0-9, a-f, A-F), or -1 for any other
// character or code point.
constexpr int hexDigitValue(uint32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

// A byte given as char: its unsigned value is the code.
constexpr int hexDigitValue(char c) {
    return hexDigitValue(static_cast<uint32_t>(static_cast<unsigned char>(c)));
}

}  // namespace tavra::base
