#include "builtins/printf_format.h"

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

// One numeric or character conversion gives at most this many bytes less
// one: the C library writes it into a buffer of this size.
constexpr size_t kNumericBufferSize = 256;

bool isFlag(char c) {
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Appends what snprintf wrote into the fixed buffer. A zero byte (from %c
// of 0) contributes nothing; a rejected specification contributes nothing.
template <typename T>
void appendNumeric(std::string& out, const std::string& spec, T value) {
    char buffer[kNumericBufferSize] = {};
    const int length = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
    if (length < 0) return;
    const size_t written = std::min(static_cast<size_t>(length), sizeof buffer - 1);
    for (size_t i = 0; i < written; ++i) {
        if (buffer[i] != '\0') out.push_back(buffer[i]);
    }
}

// A text conversion is sized first, so it is never cut.
void appendText(std::string& out, const std::string& spec, const std::string& text) {
    const char* cText = text.c_str();
    const int length = std::snprintf(nullptr, 0, spec.c_str(), cText);
    if (length < 0) {
        out += text;
        return;
    }
    std::string formatted(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(formatted.data(), formatted.size(), spec.c_str(), cText);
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
        // The specification: flags, width, then "." and a precision.
        size_t j = i + 1;
        while (j < n && isFlag(format[j]))
            ++j;
        while (j < n && isDigit(format[j]))
            ++j;
        if (j < n && format[j] == '.') {
            ++j;
            while (j < n && isDigit(format[j]))
                ++j;
        }
        if (j >= n) {
            out.append(format.substr(i));
            break;
        }
        std::string spec(format.substr(i, j - i));
        const char conversion = format[j];
        const Value* value = argIndex < args.size() ? &args[argIndex] : nullptr;
        switch (conversion) {
            case 'd':
            case 'i':
                spec += "lld";
                appendNumeric(out, spec, static_cast<long long>(value ? value->asInt() : 0));
                break;
            case 'o':
            case 'u':
            case 'x':
            case 'X':
                // The 32-bit form sign-extended, printed as 64 bits unsigned.
                spec += "ll";
                spec += conversion;
                appendNumeric(out, spec,
                              static_cast<unsigned long long>(
                                  static_cast<int64_t>(value ? value->asInt() : 0)));
                break;
            case 'c':
                spec += 'c';
                appendNumeric(out, spec, static_cast<int>(value ? value->asInt() : 0));
                break;
            case 'e':
            case 'E':
            case 'f':
            case 'F':
            case 'g':
            case 'G':
                spec += conversion;
                appendNumeric(out, spec, value ? value->asReal() : 0.0);
                break;
            case 's':
                spec += 's';
                appendText(out, spec, value ? value->asString() : std::string());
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
