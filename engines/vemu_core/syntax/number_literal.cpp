/*
 * Turns a literal's text into a Value. Text starting "0x" or "0X" with at least one more character
 * goes to parseHex, other text containing '.' to parseReal, and the rest to parseDecimal. Each
 * reader stops at the first character it cannot use and gives the integer 0 when it read nothing
 * or the number does not fit.
 */
#include "syntax/number_literal.h"

#include <charconv>
#include <cstdint>
#include <system_error>

#include "base/hex_digit.h"

namespace {

Value parseHex(const std::string& digits) {
    uint64_t value = 0;
    bool any = false;
    for (char c : digits) {
        const int d = tavra::base::hexDigitValue(c);
        if (d < 0) break;
        any = true;
        value = value * 16 + static_cast<uint64_t>(d);
        // Checked after every digit, so the uint64_t never overflows: "0x7FFFFFFF" stays,
        // "0x80000000" reads as 0.
        if (value > INT32_MAX) return Value(int64_t{0});
    }
    return Value(any ? static_cast<int64_t>(value) : int64_t{0});
}

Value parseDecimal(const std::string& text) {
    uint64_t value = 0;
    bool any = false;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        any = true;
        const auto digit = static_cast<uint64_t>(c - '0');
        // value * 10 + digit stays within INT64_MAX exactly when this test fails.
        if (value > (static_cast<uint64_t>(INT64_MAX) - digit) / 10) return Value(int64_t{0});
        value = value * 10 + digit;
    }
    return Value(any ? static_cast<int64_t>(value) : int64_t{0});
}

Value parseReal(const std::string& text) {
    double d = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), d);
    if (end == text.data() || error != std::errc()) return Value(int64_t{0});
    return Value(d);
}

}  // namespace

Value parseNumberLiteral(const std::string& text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        return parseHex(text.substr(2));
    }
    if (text.find('.') != std::string::npos) return parseReal(text);
    return parseDecimal(text);
}
