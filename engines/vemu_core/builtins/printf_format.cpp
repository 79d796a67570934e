#include "builtins/printf_format.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace {

// One numeric or character conversion gives at most this many bytes less
// one: the C library writes it into a buffer of this size.
constexpr size_t kNumericBufferSize = 256;

// Beyond these, a numeric conversion's first 255 bytes no longer change: the
// padding alone fills them, and a double's exact decimal expansion ends
// within 1074 places, so more precision only appends zeros. Larger numbers
// are lowered to these rather than having the C library produce gigabytes
// only to throw them away.
constexpr uint64_t kWidthWithoutEffect = 2048;
constexpr uint64_t kPrecisionWithoutEffect = 1100;

bool isFlag(char c) {
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A width or precision as the C library should see it for a numeric
// conversion. A number beyond int is left as written: the C library refuses
// it whatever its size.
std::string numericLimit(std::string_view digits, uint64_t cap) {
    uint64_t n = 0;
    for (char c : digits) {
        n = n * 10 + static_cast<uint64_t>(c - '0');
        if (n > INT_MAX) return std::string(digits);
    }
    return n > cap ? std::to_string(cap) : std::string(digits);
}

// The parts of a conversion directive between "%" and the conversion
// character.
struct Directive {
    std::string_view flags;
    std::string_view width;
    bool hasPrecision = false;
    std::string_view precision;

    std::string text() const {
        std::string out = "%";
        out.append(flags).append(width);
        if (hasPrecision) out.append(".").append(precision);
        return out;
    }

    std::string numericText() const {
        std::string out = "%";
        out.append(flags).append(numericLimit(width, kWidthWithoutEffect));
        if (hasPrecision) out.append(".").append(numericLimit(precision, kPrecisionWithoutEffect));
        return out;
    }
};

// Appends what snprintf wrote into the fixed buffer. A zero byte (from %c
// of 0) contributes nothing; a rejected directive contributes nothing.
template <typename T>
void appendNumeric(std::string& out, const std::string& directive, T value) {
    char buffer[kNumericBufferSize] = {};
    const int length = std::snprintf(buffer, sizeof buffer, directive.c_str(), value);
    if (length < 0) return;
    const size_t written = std::min(static_cast<size_t>(length), sizeof buffer - 1);
    for (size_t i = 0; i < written; ++i) {
        if (buffer[i] != '\0') out.push_back(buffer[i]);
    }
}

// A text conversion is sized first, so it is never cut.
void appendText(std::string& out, const std::string& directive, const std::string& text) {
    const char* cText = text.c_str();
    const int length = std::snprintf(nullptr, 0, directive.c_str(), cText);
    if (length < 0) {
        out += text;
        return;
    }
    std::string formatted(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(formatted.data(), formatted.size(), directive.c_str(), cText);
    formatted.resize(static_cast<size_t>(length));
    out += formatted;
}

}  // namespace

std::string formatPrintf(std::string_view format, const std::vector<Value>& args, size_t first) {
    std::string out;
    out.reserve(format.size());
    size_t argIndex = first;
    const size_t n = format.size();
    size_t i = 0;
    while (i < n) {
        const char c = format[i];
        if (c != '%') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '%') {
            out.push_back('%');
            i += 2;
            continue;
        }
        // The directive: flags, width, then "." and a precision.
        Directive parts;
        size_t j = i + 1;
        const auto run = [&](auto accepts) {
            const size_t from = j;
            while (j < n && accepts(format[j]))
                ++j;
            return format.substr(from, j - from);
        };
        parts.flags = run(isFlag);
        parts.width = run(isDigit);
        if (j < n && format[j] == '.') {
            ++j;
            parts.hasPrecision = true;
            parts.precision = run(isDigit);
        }
        if (j >= n) {
            out.append(format.substr(i));
            break;
        }
        const char conversion = format[j];
        std::string directive = conversion == 's' ? parts.text() : parts.numericText();
        const Value* value = argIndex < args.size() ? &args[argIndex] : nullptr;
        switch (conversion) {
            case 'd':
            case 'i':
                directive += "lld";
                appendNumeric(out, directive, static_cast<long long>(value ? value->asInt() : 0));
                break;
            case 'o':
            case 'u':
            case 'x':
            case 'X':
                // The 32-bit form sign-extended, printed as 64 bits unsigned.
                directive += "ll";
                directive += conversion;
                appendNumeric(out, directive,
                              static_cast<unsigned long long>(
                                  static_cast<int64_t>(value ? value->asInt() : 0)));
                break;
            case 'c':
                directive += 'c';
                appendNumeric(out, directive, static_cast<int>(value ? value->asInt() : 0));
                break;
            case 'e':
            case 'E':
            case 'f':
            case 'F':
            case 'g':
            case 'G':
                directive += conversion;
                appendNumeric(out, directive, value ? value->asReal() : 0.0);
                break;
            case 's':
                directive += 's';
                appendText(out, directive, value ? value->asString() : std::string());
                break;
            default:
                // Not a conversion of this engine: copied as written.
                out.append(format.substr(i, j + 1 - i));
                i = j + 1;
                continue;
        }
        ++argIndex;
        i = j + 1;
    }
    return out;
}
