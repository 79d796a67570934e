/*
 * Classifies text as integer-like or real-like by scanning its characters, then confirms with a
 * full parse that the value fits. autoConvert uses the same parsers to build the number.
 * looksLikeReal rejects anything looksLikeInteger accepts, so the two never both hold.
 */
#include "builtins/number_text.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// INT64_MAX has 19 digits, so longer text is rejected before parsing. A 19-digit text above the
// limit is left for readInteger to reject.
constexpr size_t kMaxIntegerDigits = 19;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view withoutSign(std::string_view text) {
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) text.remove_prefix(1);
    return text;
}

// The whole text as a 64-bit decimal, sign included; false when it is out
// of range or not a number throughout.
bool readInteger(std::string_view text, int64_t& out) {
    // from_chars takes no "+".
    if (!text.empty() && text[0] == '+') text.remove_prefix(1);
    // An out-of-range value gives result_out_of_range, so "9223372036854775808" reads false.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// The whole text as a real; false when it overflows or underflows.
bool readReal(const std::string& text, double& out) {
    char* end = nullptr;
    // errno is cleared first because strtod leaves it untouched on success, and a stale ERANGE
    // would reject good text.
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    // ERANGE covers both overflow and underflow; for example, a real with 400 digits before the
    // point is refused.
    return errno != ERANGE && end == text.c_str() + text.size();
}

}  // namespace

bool looksLikeInteger(std::string_view text) {
    const std::string_view digits = withoutSign(text);
    if (digits.empty() || digits.size() > kMaxIntegerDigits) return false;
    for (char c : digits) {
        if (!isDigit(c)) return false;
    }
    int64_t ignored = 0;
    // A 19-digit text beyond INT64_MAX, such as 9999999999999999999, fails here.
    return readInteger(text, ignored);
}

bool looksLikeReal(std::string_view text) {
    // A 20-digit integer text fails the integer test here and is not real-like either, since it
    // has no point.
    if (looksLikeInteger(text)) return false;
    const std::string_view body = withoutSign(text);
    size_t points = 0;
    size_t digits = 0;
    for (char c : body) {
        if (isDigit(c)) {
            ++digits;
        } else if (c == '.') {
            ++points;
        } else {
            return false;
        }
    }
    double ignored = 0.0;
    // ".5", "5." and "-.5" qualify; "." alone has no digit and does not.
    return points == 1 && digits > 0 && readReal(std::string(text), ignored);
}

Value autoConvert(const Value& value, bool exact) {
    if (value.getType() != ValueType::STRING) return value;
    const std::string text = value.asString();
    Value number;
    if (looksLikeInteger(text)) {
        int64_t n = 0;
        // The results are ignored because the classification has already parsed this same text
        // successfully.
        readInteger(text, n);
        number = Value(n);
    } else if (looksLikeReal(text)) {
        double d = 0.0;
        readReal(text, d);
        number = Value(d);
    } else {
        return value;
    }
    // Round-tripping through the number's own text means that any form Value prints differently
    // from the input is kept as a string.
    if (exact && number.asString() != text) return value;
    return number;
}
