/*
 * Implements the Value operations: conversions between kinds, copy-on-write mutation, wrapping
 * integer arithmetic, and equality and ordering. Constructors box only non-empty texts, arrays and
 * dictionaries. Array boxes come from a per-thread pool through takeArrayBox and go back to it
 * through destroyBox and dropArrayBox. Each mutator first splits a shared box, so the other owners
 * keep the old payload. Converting an array to text picks a random element from the process-wide
 * engine, so string conversion, mixed equality and ordering can advance that generator.
 */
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

// VOID, STRING, ARRAY and DICT never count as numeric here, even when a string's text is a number.
bool isNumeric(ValueType t) {
    return t == ValueType::INT || t == ValueType::REAL;
}

// The six blanks of the C locale, compared directly so the result does not depend on the current
// locale.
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
    // For "  -12x", the blanks are skipped, negative is set, the digits 1 and 2 give magnitude 12,
    // and x stops the loop, so the result is -12.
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
        // The test magnitude > (limit - digit) / 10 rejects any step whose magnitude*10+digit
        // would pass limit, so nothing wraps. For a positive value, 922337203685477580 followed by
        // 7 reaches INT64_MAX exactly, while followed by 8 it is out of range. Digits after an
        // overflow are still consumed but ignored.
        if (outOfRange || magnitude > (limit - digit) / 10) {
            outOfRange = true;
        } else {
            magnitude = magnitude * 10 + digit;
        }
    }
    // "abc", "+" and "" have no digits and give 0, as does any value beyond the int64 range.
    if (!anyDigit || outOfRange) return 0;
    // Negating in unsigned arithmetic lets a magnitude of 2^63 become INT64_MIN without signed
    // overflow.
    return negative ? static_cast<int64_t>(uint64_t{0} - magnitude)
                    : static_cast<int64_t>(magnitude);
}

double parseReal(const std::string& s) {
    const char* begin = s.c_str();
    char* end = nullptr;
    // strtod only sets errno on failure, so it is cleared first. Otherwise a stale ERANGE would
    // turn a good number into 0.0.
    errno = 0;
    const double d = std::strtod(begin, &end);
    // No number at all ("x"), or a value that overflows or underflows with ERANGE, gives 0.0. A
    // number followed by other text ("3.5kg") gives its leading value.
    if (end == begin || errno == ERANGE) return 0.0;
    return d;
}

// Truncation toward zero; NaN and anything outside int64 give INT64_MIN.
// The range is tested first because such a cast would be undefined.
int64_t realToInt64(double d) {
    constexpr double kTwoTo63 = 9223372036854775808.0;
    // The negated test also rejects NaN, for which both comparisons are false. Because 2^63 is
    // exact in a double, every accepted value fits in int64. For example, 3.9 gives 3 and -3.9
    // gives -3.
    if (!(d >= -kTwoTo63 && d < kTwoTo63)) return INT64_MIN;
    return static_cast<int64_t>(d);
}

std::string formatInteger(int64_t i) {
    // INT64_MIN's text takes 20 characters, so 24 always suffices. to_chars writes no terminator,
    // so the string ends at result.ptr.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, i);
    return std::string(buffer, result.ptr);
}

// An INT compared with a REAL goes through double, so integers above 2^53 may compare as equal.
// Any other mixed pair compares as text: 10 < "9" is true because "10" sorts before "9", and VOID
// reads as "".
bool lessThan(const Value& a, const Value& b) {
    if (a.isInt() && b.isInt()) return a.integer() < b.integer();
    if (a.isString() && b.isString()) return a.text() < b.text();
    if (isNumeric(a.getType()) && isNumeric(b.getType())) {
        if (a.isReal() || b.isReal()) {
            return a.asReal() < b.asReal();
        }
        return a.integer() < b.integer();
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
    // A negative length means snprintf failed, and the result is then an empty string.
    int length = std::snprintf(buffer, sizeof buffer, "%g", d);
    if (length < 0) return std::string();
    std::string_view text(buffer, static_cast<size_t>(length));
    // Trimming happens only when there is a point and no exponent. For example, "1e+20" keeps its
    // zeros, while "2.50" would become "2.5" and "3.0" would become "3".
    if (text.find('.') != std::string_view::npos &&
        text.find_first_of("eE") == std::string_view::npos) {
        while (!text.empty() && text.back() == '0')
            text.remove_suffix(1);
        if (!text.empty() && text.back() == '.') text.remove_suffix(1);
    }
    return std::string(text);
}

// The String constructor and appendText only ever box non-empty text.
struct Value::TextBox : Box {
    std::string text;
    explicit TextBox(std::string t) : text(std::move(t)) {}
};

struct Value::DictBox : Box {
    Dict entries;
    explicit DictBox(Dict e) : entries(std::move(e)) {}
};

namespace {

// Function-local statics give the accessors a reference that outlives any Value. They are returned
// for empty payloads and for payloads of another kind.
const std::string& emptyText() {
    static const std::string empty;
    return empty;
}

const Value::Array& emptyArray() {
    static const Value::Array empty;
    return empty;
}

const Value::Dict& emptyDict() {
    static const Value::Dict empty;
    return empty;
}

}  // namespace

// Array storage of values that went away, kept for the next arrays: calls
// make an argument array each and drop it on return, so most arrays can
// take a box (and the room of its element list) instead of allocating.
// Bounded in number and in the room an element list may keep.
struct Value::ArrayBoxPool {
    // At most 64 spare boxes per thread. Each keeps an element list whose capacity is at most 64
    // values, which is 1 KiB at 16 bytes a Value.
    static constexpr size_t kBoxes = 64;
    static constexpr size_t kCapacity = 64;
    std::vector<ArrayBox*> boxes;

    // Until this constructor runs, arrayBoxPoolAlive_ is false, so dropArrayBox deletes boxes
    // instead of pooling them.
    ArrayBoxPool() { arrayBoxPoolAlive_ = true; }
    ~ArrayBoxPool() {
        // Values destroyed after this (at thread or program exit) free
        // their boxes directly.
        arrayBoxPoolAlive_ = false;
        arrayBoxPoolGone_ = true;
        for (ArrayBox* box : boxes)
            delete box;
    }
};

// Both flags are constant-initialised to false, so they can be read even before the pool object is
// constructed.
thread_local bool Value::arrayBoxPoolAlive_ = false;
thread_local bool Value::arrayBoxPoolGone_ = false;
thread_local Value::ArrayBoxPool Value::arrayBoxPool_;

// A pooled box was released at owners 0, so its count is set back to 1. Its element list is empty
// but keeps its capacity.
Value::ArrayBox* Value::takeArrayBox() {
    // Once the pool is destroyed, its vector must not be touched, so a fresh box is always
    // allocated.
    if (arrayBoxPoolGone_) return new ArrayBox(Array());
    std::vector<ArrayBox*>& boxes = arrayBoxPool_.boxes;
    if (boxes.empty()) return new ArrayBox(Array());
    ArrayBox* box = boxes.back();
    boxes.pop_back();
    box->owners = 1;
    return box;
}

void Value::dropArrayBox(ArrayBox* box) {
    // Nested values are released first; they may return boxes themselves.
    box->elements.clear();
    // A box is pooled only while the pool lives, its list is small and the pool has room. For
    // example, a list that grew to 100 values is deleted, so its room is not kept.
    if (arrayBoxPoolAlive_ && box->elements.capacity() <= ArrayBoxPool::kCapacity &&
        arrayBoxPool_.boxes.size() < ArrayBoxPool::kBoxes) {
        arrayBoxPool_.boxes.push_back(box);
        return;
    }
    delete box;
}

// A sole-owned array with small capacity is cleared in place and keeps its ARRAY kind and box. Any
// other boxed value goes through reset, so other owners of a shared box keep their data.
void Value::emptyBoxKeepingArrayStorage() noexcept {
    if (type_ == ValueType::ARRAY && p_.box->owners == 1) {
        Array& elements = static_cast<ArrayBox*>(p_.box)->elements;
        if (elements.capacity() <= ArrayBoxPool::kCapacity) {
            elements.clear();
            return;
        }
    }
    reset();
}

Value::Value(std::string s) : type_(ValueType::STRING), p_{0} {
    // An empty string stores no box and reads back as "" through text(), so it never allocates.
    p_.box = s.empty() ? nullptr : new TextBox(std::move(s));
}

// A null pointer is taken as the empty string.
Value::Value(const char* s) : Value(std::string(s != nullptr ? s : "")) {}

Value::Value(Array elements) : type_(ValueType::ARRAY), p_{0} {
    if (elements.empty()) return;
    // The pooled box saves allocating the box itself, but moving the vector in replaces the room
    // the box had kept.
    ArrayBox* box = takeArrayBox();
    box->elements = std::move(elements);
    p_.box = box;
}

Value::Value(Dict entries) : type_(ValueType::DICT), p_{0} {
    p_.box = entries.empty() ? nullptr : new DictBox(std::move(entries));
}

// Runs only when the last owner releases the box. Box has no virtual destructor, so each kind must
// be deleted through its own box type, chosen by type_.
void Value::destroyBox() {
    switch (type_) {
        case ValueType::STRING:
            delete static_cast<TextBox*>(p_.box);
            break;
        case ValueType::ARRAY:
            dropArrayBox(static_cast<ArrayBox*>(p_.box));
            break;
        case ValueType::DICT:
            delete static_cast<DictBox*>(p_.box);
            break;
        default:
            break;
    }
    // Cleared so that the value no longer points at freed storage.
    p_.box = nullptr;
}

const std::string& Value::text() const {
    if (type_ != ValueType::STRING || p_.box == nullptr) return emptyText();
    return static_cast<const TextBox*>(p_.box)->text;
}

const Value::Array& Value::array() const {
    if (type_ != ValueType::ARRAY || p_.box == nullptr) return emptyArray();
    return static_cast<const ArrayBox*>(p_.box)->elements;
}

const Value::Dict& Value::dict() const {
    if (type_ != ValueType::DICT || p_.box == nullptr) return emptyDict();
    return static_cast<const DictBox*>(p_.box)->entries;
}

bool Value::sharesStorageWith(const Value& other) const {
    return isBoxed() && other.isBoxed() && p_.box == other.p_.box;
}

// A loop instead of recursion. For [[1,2],3], it first picks between [1,2] and 3, and if it picks
// [1,2], then between 1 and 2. An empty array at any depth gives "", and VOID or DICT give "".
std::string Value::asString() const {
    // A nested array again picks one of its own elements.
    const Value* v = this;
    while (v->type_ == ValueType::ARRAY) {
        const Array& elements = v->array();
        if (elements.empty()) return std::string();
        // Each pick advances the process-wide engine, so converting the same array twice may give
        // different texts.
        std::uniform_int_distribution<uint64_t> pick(0, elements.size() - 1);
        v = &elements[static_cast<size_t>(pick(vemu_rng::engine()))];
    }
    switch (v->type_) {
        case ValueType::STRING:
            return v->text();
        case ValueType::INT:
            return formatInteger(v->p_.integer);
        case ValueType::REAL:
            return formatReal(v->p_.real);
        default:
            return std::string();
    }
}

// Strings keep their leading base-10 integer: "42abc" gives 42 and "4.9" gives 4. REAL 4.9 also
// gives 4. Arrays, dictionaries and VOID give 0.
int64_t Value::asInt64() const {
    switch (type_) {
        case ValueType::STRING:
            return parseDecimal(text());
        case ValueType::INT:
            return p_.integer;
        case ValueType::REAL:
            return realToInt64(p_.real);
        default:
            return 0;
    }
}

int32_t Value::asInt() const {
    // Keeps the low 32 bits through unsigned casts. For example, 4294967297 (2^32+1) gives 1.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(asInt64())));
}

// Strings go through strtod, so "3.5kg" gives 3.5 and "abc" gives 0.0. Arrays, dictionaries and
// VOID give 0.0.
double Value::asReal() const {
    switch (type_) {
        case ValueType::STRING:
            return parseReal(text());
        case ValueType::INT:
            return static_cast<double>(p_.integer);
        case ValueType::REAL:
            return p_.real;
        default:
            return 0.0;
    }
}

// Only emptiness or zero counts as false. The string "0" is true because it is non-empty, while 0,
// 0.0, "" and an empty array are false.
bool Value::toBool() const {
    switch (type_) {
        case ValueType::STRING:
            return !text().empty();
        case ValueType::ARRAY:
            return !array().empty();
        case ValueType::DICT:
            return !dict().empty();
        case ValueType::INT:
            return p_.integer != 0;
        case ValueType::REAL:
            return p_.real != 0.0;  // NaN compares unequal, so it is true
        default:
            return false;
    }
}

const Value::Array& Value::asArray() const {
    // Unlike array(), which quietly returns an empty list, the checked accessors throw for a value
    // of another kind.
    if (type_ != ValueType::ARRAY) throw std::runtime_error("Value is not an array");
    return array();
}

// Reached from asArrayMutable when its fast path fails. A missing box gets a pooled one. A shared
// box is copied into a fresh box and this value's share is dropped; since owners was above 1, the
// old box cannot reach 0 here, so it needs no destroy.
Value::Array& Value::ownArrayStorage() {
    if (type_ != ValueType::ARRAY) throw std::runtime_error("Value is not an array");
    if (p_.box == nullptr) {
        p_.box = takeArrayBox();
    } else if (p_.box->owners > 1) {
        ArrayBox* own = takeArrayBox();
        own->elements = static_cast<ArrayBox*>(p_.box)->elements;
        --p_.box->owners;
        p_.box = own;
    }
    return static_cast<ArrayBox*>(p_.box)->elements;
}

const Value::Dict& Value::asDict() const {
    if (type_ != ValueType::DICT) throw std::runtime_error("Value is not a dictionary");
    return dict();
}

// Follows the pattern of ownArrayStorage, but allocates boxes directly because dictionaries have
// no pool.
Value::Dict& Value::asDictMutable() {
    if (type_ != ValueType::DICT) throw std::runtime_error("Value is not a dictionary");
    if (p_.box == nullptr) {
        p_.box = new DictBox(Dict());
    } else if (p_.box->owners > 1) {
        auto* own = new DictBox(static_cast<DictBox*>(p_.box)->entries);
        --p_.box->owners;
        p_.box = own;
    }
    return static_cast<DictBox*>(p_.box)->entries;
}

void Value::appendText(std::string_view more) {
    // A VOID value does not become a string; an append to it is ignored like any other non-string.
    if (type_ != ValueType::STRING || more.empty()) return;
    if (p_.box == nullptr) {
        p_.box = new TextBox(std::string(more));
        return;
    }
    // The joined text is built in one allocation, and the other owners keep the old text.
    if (p_.box->owners > 1) {
        std::string joined;
        const std::string& old = text();
        joined.reserve(old.size() + more.size());
        joined += old;
        joined += more;
        --p_.box->owners;
        p_.box = new TextBox(std::move(joined));
        return;
    }
    // As sole owner, the value appends in place.
    static_cast<TextBox*>(p_.box)->text += more;
}

size_t Value::arraySize() const {
    return array().size();
}

Value Value::arrayGet(size_t i) const {
    const Array& elements = array();
    // An index past the end gives VOID rather than throwing.
    if (i >= elements.size()) return Value();
    return elements[i];
}

// A write past the end pads with VOID values: on [1,2], arraySet(4, x) gives [1,2,void,void,x].
// When i - size exceeds kMaxElementGrowth, nothing changes. Values of other kinds are left alone.
void Value::arraySet(size_t i, const Value& v) {
    if (type_ != ValueType::ARRAY) return;
    const size_t size = arraySize();
    if (i >= size && i - size > kMaxElementGrowth) return;
    // v may live inside this array; take it before the array changes.
    Value copy = v;
    Array& elements = asArrayMutable();
    if (i >= elements.size()) elements.resize(i + 1);
    elements[i] = std::move(copy);
}

void Value::arrayConcat(const Value& v) {
    if (type_ != ValueType::ARRAY) return;
    // v may be this array or live inside it; copy it before the array grows.
    Value copy = v;
    // An array's elements are appended one level deep, and any other value is appended as a single
    // element. An empty array returns before asArrayMutable, so a missing box stays missing.
    if (copy.type_ == ValueType::ARRAY) {
        const Array& more = copy.array();
        if (more.empty()) return;
        Array& elements = asArrayMutable();
        elements.insert(elements.end(), more.begin(), more.end());
    } else {
        asArrayMutable().push_back(std::move(copy));
    }
}

// Not two integers (operator+ serves those).
Value Value::add(const Value& b) const {
    // A string on either side wins: 1 + "a" gives "1a", and an array operand contributes a random
    // element's text.
    if (type_ == ValueType::STRING || b.type_ == ValueType::STRING) {
        std::string left = asString();
        left += b.asString();
        return Value(std::move(left));
    }
    // An INT with a REAL gives a REAL, so 1 + 2.5 gives 3.5.
    if (type_ == ValueType::REAL || b.type_ == ValueType::REAL) return Value(asReal() + b.asReal());
    const auto intOrVoid = [](ValueType t) { return t == ValueType::INT || t == ValueType::VOID; };
    // INT with VOID treats VOID as 0, so 5 + void gives 5. VOID + VOID, and an array or dictionary
    // paired with a number, give VOID.
    if (intOrVoid(type_) && intOrVoid(b.type_) &&
        !(type_ == ValueType::VOID && b.type_ == ValueType::VOID)) {
        return Value(wrapAdd(asInt64(), b.asInt64()));
    }
    return Value();
}

// Not two integers (operator- serves those).
Value Value::subtract(const Value& b) const {
    // Strings keep only their integer prefix here unless a REAL is involved: "10" - 3 gives 7, and
    // "2.5" - 1 gives 1.
    if (type_ == ValueType::REAL || b.type_ == ValueType::REAL) return Value(asReal() - b.asReal());
    return Value(wrapSub(asInt64(), b.asInt64()));
}

Value Value::operator*(const Value& b) const {
    if (type_ == ValueType::REAL || b.type_ == ValueType::REAL) return Value(asReal() * b.asReal());
    return Value(wrapMul(asInt64(), b.asInt64()));
}

Value Value::operator/(const Value& b) const {
    // A divisor of zero gives 0 or 0.0 instead of an error.
    if (type_ == ValueType::REAL || b.type_ == ValueType::REAL) {
        const double d = b.asReal();
        if (d == 0.0) return Value(0.0);
        return Value(asReal() / d);
    }
    const int64_t d = b.asInt64();
    if (d == 0) return Value(int64_t{0});
    // INT64_MIN / -1 would trap; negation wraps it to INT64_MIN instead.
    if (d == -1) return Value(wrapSub(0, asInt64()));
    // Integer division truncates toward zero, so 7 / -2 gives -3.
    return Value(asInt64() / d);
}

Value Value::operator%(const Value& b) const {
    // Both sides are integers, so reals are truncated first: 7.9 % 3 is 7 % 3, which is 1. The
    // sign follows the dividend, so -7 % 3 gives -1.
    const int64_t d = b.asInt64();
    // Any remainder by -1 is 0; computing INT64_MIN % -1 would trap.
    if (d == 0 || d == -1) return Value(int64_t{0});
    return Value(asInt64() % d);
}

bool Value::equals(const Value& b) const {
    // 1 == 1.0 is true.
    if (isNumeric(type_) && isNumeric(b.type_)) {
        if (type_ == ValueType::REAL || b.type_ == ValueType::REAL) return asReal() == b.asReal();
        return p_.integer == b.p_.integer;
    }
    // Different kinds compare as text: 1 == "1" is true, 1 == "1.0" is false, and VOID == "" is
    // true.
    if (type_ != b.type_) {
        const std::string left = asString();
        return left == b.asString();
    }
    switch (type_) {
        case ValueType::VOID:
            return true;
        case ValueType::STRING:
            return text() == b.text();
        default:
            return false;  // arrays and dictionaries never compare equal
    }
}

bool Value::less(const Value& a, const Value& b) {
    return lessThan(a, b);
}
