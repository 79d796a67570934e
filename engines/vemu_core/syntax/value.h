// The one dynamically typed value of the dictionary language.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

enum class ValueType : int32_t {
    VOID = 0,
    STRING = 1,
    INT = 2,
    REAL = 3,
    ARRAY = 4,
    DICT = 5,
};

// Sixteen bytes: the kind and one payload word, an integer, a real or a
// pointer to a shared text, array or dictionary. Copies share that storage
// and count their owners; every write first makes the written value the only
// owner (copy on write), so a value behaves exactly as if it owned its
// payload alone: changing one copy never changes another. The count is not
// atomic: a value and all its copies belong to one thread (the interpreter's).
//
// A payload of a kind other than the value's own reads as empty ("", 0, 0.0,
// no elements, no entries), as does an empty text, array or dictionary,
// which need no storage at all.
//
// References returned by the mutable accessors stay valid only until the
// value is next copied, assigned or destroyed; do not copy the value itself
// into a container obtained from it (copy the element first, as arraySet and
// arrayConcat do).
class Value {
public:
    using Array = std::vector<Value>;
    using Dict = std::map<std::string, Value>;

    Value() noexcept : type_(ValueType::VOID), p_{0} {}
    Value(std::string s);
    Value(const char* s);
    Value(int32_t i) noexcept : type_(ValueType::INT), p_{i} {}
    Value(int64_t i) noexcept : type_(ValueType::INT), p_{i} {}
    Value(double d) noexcept : type_(ValueType::REAL) { p_.real = d; }
    Value(Array elements);
    Value(Dict entries);

    Value(const Value& other) noexcept : type_(other.type_), p_(other.p_) { retain(); }
    Value(Value&& other) noexcept : type_(other.type_), p_(other.p_) {
        other.type_ = ValueType::VOID;
        other.p_.integer = 0;
    }
    Value& operator=(const Value& other) noexcept {
        Value copy(other);
        swap(copy);
        return *this;
    }
    Value& operator=(Value&& other) noexcept {
        Value taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~Value() { release(); }
    // Makes the value void; it is void before its old storage is released.
    void reset() noexcept { Value gone(std::move(*this)); }
    // An array that alone owns a small storage keeps it, emptied, for the
    // elements it will be given next; any other value becomes void.
    void emptyKeepingArrayStorage() noexcept {
        if (isBoxed()) {
            emptyBoxKeepingArrayStorage();
            return;
        }
        type_ = ValueType::VOID;
        p_.integer = 0;
    }

    void swap(Value& other) noexcept {
        std::swap(type_, other.type_);
        std::swap(p_, other.p_);
    }

    ValueType getType() const { return type_; }
    bool isVoid() const { return type_ == ValueType::VOID; }
    bool isString() const { return type_ == ValueType::STRING; }
    bool isInt() const { return type_ == ValueType::INT; }
    bool isReal() const { return type_ == ValueType::REAL; }
    bool isArray() const { return type_ == ValueType::ARRAY; }
    bool isDict() const { return type_ == ValueType::DICT; }

    // The payloads as stored, without conversion; "" / 0 / 0.0 / empty for
    // a value of another kind.
    const std::string& text() const;
    int64_t integer() const { return type_ == ValueType::INT ? p_.integer : 0; }
    double real() const { return type_ == ValueType::REAL ? p_.real : 0.0; }
    const Array& array() const;
    const Dict& dict() const;

    std::string asString() const;
    int64_t asInt64() const;
    int32_t asInt() const;
    double asReal() const;
    bool toBool() const;

    const Array& asArray() const;
    // In line when the array alone owns its storage (a call's _argv being
    // filled); a shared or absent storage is made its own first.
    Array& asArrayMutable();
    const Dict& asDict() const;
    Dict& asDictMutable();

    // Appends to a string value's text; nothing on any other kind.
    void appendText(std::string_view more);

    size_t arraySize() const;
    Value arrayGet(size_t i) const;
    void arraySet(size_t i, const Value& v);
    void arrayConcat(const Value& v);

    // True when both values hold the very same text, array or dictionary
    // storage (never for scalars or empty payloads). For tests of sharing.
    bool sharesStorageWith(const Value& other) const;

    // Two integers are by far the commonest operands: they are served here,
    // in line; every other pair by the general rules in value.cpp.
    Value operator+(const Value& b) const {
        if (bothIntegers(b)) {
            return Value(static_cast<int64_t>(static_cast<uint64_t>(p_.integer) +
                                              static_cast<uint64_t>(b.p_.integer)));
        }
        return add(b);
    }
    Value operator-(const Value& b) const {
        if (bothIntegers(b)) {
            return Value(static_cast<int64_t>(static_cast<uint64_t>(p_.integer) -
                                              static_cast<uint64_t>(b.p_.integer)));
        }
        return subtract(b);
    }
    Value operator*(const Value& b) const;
    Value operator/(const Value& b) const;
    Value operator%(const Value& b) const;
    bool operator==(const Value& b) const {
        return bothIntegers(b) ? p_.integer == b.p_.integer : equals(b);
    }
    bool operator!=(const Value& b) const { return !(*this == b); }
    bool operator<(const Value& b) const {
        return bothIntegers(b) ? p_.integer < b.p_.integer : less(*this, b);
    }
    bool operator>(const Value& b) const { return b < *this; }
    bool operator<=(const Value& b) const { return !(b < *this); }
    bool operator>=(const Value& b) const { return !(*this < b); }

private:
    bool bothIntegers(const Value& b) const {
        return type_ == ValueType::INT && b.type_ == ValueType::INT;
    }
    Value add(const Value& b) const;
    Value subtract(const Value& b) const;
    bool equals(const Value& b) const;
    static bool less(const Value& a, const Value& b);

    // The shared storage of a text, array or dictionary: a count of owners
    // ahead of the payload.
    struct Box {
        uint32_t owners = 1;
    };
    struct TextBox;
    struct ArrayBox;
    struct DictBox;
    // Spare array boxes of this thread (see value.cpp).
    struct ArrayBoxPool;
    static thread_local ArrayBoxPool arrayBoxPool_;
    static thread_local bool arrayBoxPoolAlive_;  // made and not yet destroyed
    static thread_local bool arrayBoxPoolGone_;   // destroyed (thread or program exit)
    static ArrayBox* takeArrayBox();
    static void dropArrayBox(ArrayBox* box);

    // Asked at every copy, move-assignment and destruction, so one test of
    // a bit set of the kinds that own storage.
    static constexpr uint32_t kBoxedKinds = (1u << static_cast<uint32_t>(ValueType::STRING)) |
                                            (1u << static_cast<uint32_t>(ValueType::ARRAY)) |
                                            (1u << static_cast<uint32_t>(ValueType::DICT));
    bool isBoxed() const {
        return ((kBoxedKinds >> static_cast<uint32_t>(type_)) & 1u) != 0 && p_.box != nullptr;
    }
    void retain() const {
        if (isBoxed()) ++p_.box->owners;
    }
    void release() {
        if (isBoxed() && --p_.box->owners == 0) destroyBox();
    }
    void destroyBox();
    Array& ownArrayStorage();
    void emptyBoxKeepingArrayStorage() noexcept;

    union Payload {
        int64_t integer;
        double real;
        Box* box;
    };

    ValueType type_;
    Payload p_;
};

static_assert(sizeof(Value) == 16, "a Value is its kind and one payload word");

struct Value::ArrayBox : Box {
    Array elements;
    explicit ArrayBox(Array e) : elements(std::move(e)) {}
};

inline Value::Array& Value::asArrayMutable() {
    if (type_ == ValueType::ARRAY && p_.box != nullptr && p_.box->owners == 1) {
        return static_cast<ArrayBox*>(p_.box)->elements;
    }
    return ownArrayStorage();
}

// A write to an element further than this beyond the current length does
// nothing, so that no single write can ask for gigabytes.
inline constexpr size_t kMaxElementGrowth = 16777216;

// The text form of a real: %g with six significant digits.
std::string formatReal(double d);
