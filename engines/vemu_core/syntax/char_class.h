// Byte classes of the dictionary language. They test byte values only and
// never consult the process locale, so every byte from 0x80 upward is
// neither a blank nor a letter.
#pragma once

namespace ascii {

// White space other than the line feed: space, tab, vertical tab, form feed,
// carriage return.
constexpr bool isBlank(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r' && c != '\n');
}

// All white space, line feed included.
constexpr bool isSpace(unsigned char c) {
    return c == '\n' || isBlank(c);
}

constexpr bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

constexpr bool isHexDigit(unsigned char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

constexpr bool isAlpha(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool isAlnum(unsigned char c) {
    return isAlpha(c) || isDigit(c);
}

// A byte that may begin an identifier. Every byte of a multi-byte UTF-8
// character counts, so names may be written in any script.
constexpr bool isIdentStart(unsigned char c) {
    return isAlpha(c) || c == '_' || c >= 0x80;
}

// A byte that may continue an identifier.
constexpr bool isIdentByte(unsigned char c) {
    return isIdentStart(c) || isDigit(c) || c == '\\';
}

}  // namespace ascii
