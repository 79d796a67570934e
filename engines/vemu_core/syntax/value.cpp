#include "syntax/value.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "syntax/rng.h"

namespace {

bool isNumeric(ValueType t) {
    return t == ValueType::INT || t == ValueType::REAL;
}

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// Integer arithmetic wraps modulo 2^64; unsigned arithmetic does that without
// undefined behaviour, and the conversion back is modular.
int64_t wrapAdd(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

int64_t wrapSub(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

int64_t wrapMul(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// Base-10 text to integer: leading blanks, optional sign, digits up to the
// first non-digit. No digits or a value outside int64 gives 0.
int64_t parseDecimal(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && isAsciiSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    // The magnitude of INT64_MIN is one more than INT64_MAX.
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    uint64_t magnitude = 0;
    bool anyDigit = false;
    bool outOfRange = false;
    for (; i < s.size() && isAsciiDigit(s[i]); ++i) {
        anyDigit = true;
        const uint64_t digit = static_cast<uint64_t>(s[i] - '0');
        if (outOfRange || magnitude > (limit - digit) / 10) {
            outOfRange = true;
        } else {
            magnitude = magnitude * 10 + digit;
        }
    }
    if (!anyDigit || outOfRange) return 0;
    return negative ? static_cast<int64_t>(uint64_t{0} - magnitude)
                    : static_cast<int64_t>(magnitude);
}

double parseReal(const std::string& s) {
    const char* begin = s.c_str();
    char* end = nullptr;
    errno = 0;
    const double d = std::strtod(begin, &end);
    if (end == begin || errno == ERANGE) return 0.0;
    return d;
}

// Truncation toward zero; NaN and anything outside int64 give INT64_MIN.
// The range is tested first because such a cast would be undefined.
int64_t realToInt64(double d) {
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (!(d >= -kTwoTo63 && d < kTwoTo63)) return INT64_MIN;
    return static_cast<int64_t>(d);
}

std::string formatInteger(int64_t i) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, i);
    return std::string(buffer, result.ptr);
}

bool lessThan(const Value& a, const Value& b) {
    if (isNumeric(a.type) && isNumeric(b.type)) {
        if (a.type == ValueType::REAL || b.type == ValueType::REAL) {
            return a.asReal() < b.asReal();
        }
        return a.integer < b.integer;
    }
    // Bytes compare as unsigned values (std::char_traits<char> does so), a
    // proper prefix first.
    // Texts are taken left to right so that random array reads happen in a
    // fixed order.
    const std::string left = a.asString();
    return left < b.asString();
}

}  // namespace

std::string formatReal(double d) {
    char buffer[48];
    int length = std::snprintf(buffer, sizeof buffer, "%g", d);
    if (length < 0) return std::string();
    std::string_view text(buffer, static_cast<size_t>(length));
    if (text.find('.') != std::string_view::npos &&
        text.find_first_of("eE") == std::string_view::npos) {
        while (!text.empty() && text.back() == '0')
            text.remove_suffix(1);
        if (!text.empty() && text.back() == '.') text.remove_suffix(1);
    }
    return std::string(text);
}

Value::Value(std::string s) : type(ValueType::STRING), text(std::move(s)) {}

Value::Value(const char* s) : type(ValueType::STRING), text(s != nullptr ? s : "") {}

Value::Value(int32_t i) : type(ValueType::INT), integer(i) {}

Value::Value(int64_t i) : type(ValueType::INT), integer(i) {}

Value::Value(double d) : type(ValueType::REAL), real(d) {}

Value::Value(Array elements) : type(ValueType::ARRAY), array(std::move(elements)) {}

Value::Value(Dict entries) : type(ValueType::DICT), dict(std::move(entries)) {}

std::string Value::asString() const {
    // A nested array again picks one of its own elements.
    const Value* v = this;
    while (v->type == ValueType::ARRAY) {
        if (v->array.empty()) return std::string();
        std::uniform_int_distribution<uint64_t> pick(0, v->array.size() - 1);
        v = &v->array[static_cast<size_t>(pick(vemu_rng::engine()))];
    }
    switch (v->type) {
        case ValueType::STRING:
            return v->text;
        case ValueType::INT:
            return formatInteger(v->integer);
        case ValueType::REAL:
            return formatReal(v->real);
        default:
            return std::string();
    }
}

int64_t Value::asInt64() const {
    switch (type) {
        case ValueType::STRING:
            return parseDecimal(text);
        case ValueType::INT:
            return integer;
        case ValueType::REAL:
            return realToInt64(real);
        default:
            return 0;
    }
}

int32_t Value::asInt() const {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(asInt64())));
}

double Value::asReal() const {
    switch (type) {
        case ValueType::STRING:
            return parseReal(text);
        case ValueType::INT:
            return static_cast<double>(integer);
        case ValueType::REAL:
            return real;
        default:
            return 0.0;
    }
}

bool Value::toBool() const {
    switch (type) {
        case ValueType::STRING:
            return !text.empty();
        case ValueType::INT:
            return integer != 0;
        case ValueType::REAL:
            return real != 0.0;  // NaN compares unequal, so it is true
        case ValueType::ARRAY:
            return !array.empty();
        case ValueType::DICT:
            return !dict.empty();
        default:
            return false;
    }
}

const Value::Array& Value::asArray() const {
    if (type != ValueType::ARRAY) throw std::runtime_error("Value is not an array");
    return array;
}

Value::Array& Value::asArrayMutable() {
    if (type != ValueType::ARRAY) throw std::runtime_error("Value is not an array");
    return array;
}

const Value::Dict& Value::asDict() const {
    if (type != ValueType::DICT) throw std::runtime_error("Value is not a dictionary");
    return dict;
}

size_t Value::arraySize() const {
    return type == ValueType::ARRAY ? array.size() : 0;
}

Value Value::arrayGet(size_t i) const {
    if (type != ValueType::ARRAY || i >= array.size()) return Value();
    return array[i];
}

void Value::arraySet(size_t i, const Value& v) {
    if (type != ValueType::ARRAY) return;
    if (i >= array.size() && i - array.size() > kMaxElementGrowth) return;
    // v may live inside this array; take it before the array changes.
    Value copy = v;
    if (i >= array.size()) array.resize(i + 1);
    array[i] = std::move(copy);
}

void Value::arrayConcat(const Value& v) {
    if (type != ValueType::ARRAY) return;
    // v may be this array or live inside it; copy it before the array grows.
    Value copy = v;
    if (copy.type == ValueType::ARRAY) {
        array.insert(array.end(), std::make_move_iterator(copy.array.begin()),
                     std::make_move_iterator(copy.array.end()));
    } else {
        array.push_back(std::move(copy));
    }
}

Value Value::operator+(const Value& b) const {
    if (type == ValueType::STRING || b.type == ValueType::STRING) {
        std::string left = asString();
        left += b.asString();
        return Value(std::move(left));
    }
    if (type == ValueType::REAL || b.type == ValueType::REAL) return Value(asReal() + b.asReal());
    const auto intOrVoid = [](ValueType t) { return t == ValueType::INT || t == ValueType::VOID; };
    if (intOrVoid(type) && intOrVoid(b.type) &&
        !(type == ValueType::VOID && b.type == ValueType::VOID)) {
        return Value(wrapAdd(asInt64(), b.asInt64()));
    }
    return Value();
}

Value Value::operator-(const Value& b) const {
    if (type == ValueType::REAL || b.type == ValueType::REAL) return Value(asReal() - b.asReal());
    return Value(wrapSub(asInt64(), b.asInt64()));
}

Value Value::operator*(const Value& b) const {
    if (type == ValueType::REAL || b.type == ValueType::REAL) return Value(asReal() * b.asReal());
    return Value(wrapMul(asInt64(), b.asInt64()));
}

Value Value::operator/(const Value& b) const {
    if (type == ValueType::REAL || b.type == ValueType::REAL) {
        const double d = b.asReal();
        if (d == 0.0) return Value(0.0);
        return Value(asReal() / d);
    }
    const int64_t d = b.asInt64();
    if (d == 0) return Value(int64_t{0});
    // INT64_MIN / -1 would trap; negation wraps it to INT64_MIN instead.
    if (d == -1) return Value(wrapSub(0, asInt64()));
    return Value(asInt64() / d);
}

Value Value::operator%(const Value& b) const {
    const int64_t d = b.asInt64();
    // Any remainder by -1 is 0; computing INT64_MIN % -1 would trap.
    if (d == 0 || d == -1) return Value(int64_t{0});
    return Value(asInt64() % d);
}

bool Value::operator==(const Value& b) const {
    if (isNumeric(type) && isNumeric(b.type)) {
        if (type == ValueType::REAL || b.type == ValueType::REAL) return asReal() == b.asReal();
        return integer == b.integer;
    }
    if (type != b.type) {
        const std::string left = asString();
        return left == b.asString();
    }
    switch (type) {
        case ValueType::VOID:
            return true;
        case ValueType::STRING:
            return text == b.text;
        default:
            return false;  // arrays and dictionaries never compare equal
    }
}

bool Value::operator!=(const Value& b) const {
    return !(*this == b);
}

bool Value::operator<(const Value& b) const {
    return lessThan(*this, b);
}

bool Value::operator>(const Value& b) const {
    return lessThan(b, *this);
}

bool Value::operator<=(const Value& b) const {
    return !lessThan(b, *this);
}

bool Value::operator>=(const Value& b) const {
    return !lessThan(*this, b);
}
