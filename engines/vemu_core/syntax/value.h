// The one dynamically typed value of the dictionary language.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

enum class ValueType : int32_t {
    VOID = 0,
    STRING = 1,
    INT = 2,
    REAL = 3,
    ARRAY = 4,
    DICT = 5,
};

// All six fields exist in every value whatever its kind; a constructor sets
// the kind and its own payload and leaves the others empty or zero. Copies
// are deep: no two values share storage.
class Value {
public:
    using Array = std::vector<Value>;
    using Dict = std::map<std::string, Value>;

    ValueType type = ValueType::VOID;
    std::string text;
    int64_t integer = 0;
    double real = 0.0;
    Array array;
    Dict dict;

    Value() = default;
    Value(std::string s);
    Value(const char* s);
    Value(int32_t i);
    Value(int64_t i);
    Value(double d);
    Value(Array elements);
    Value(Dict entries);

    ValueType getType() const { return type; }
    bool isVoid() const { return type == ValueType::VOID; }
    bool isReal() const { return type == ValueType::REAL; }

    std::string asString() const;
    int64_t asInt64() const;
    int32_t asInt() const;
    double asReal() const;
    bool toBool() const;

    const Array& asArray() const;
    Array& asArrayMutable();
    const Dict& asDict() const;

    size_t arraySize() const;
    Value arrayGet(size_t i) const;
    void arraySet(size_t i, const Value& v);
    void arrayConcat(const Value& v);

    Value operator+(const Value& b) const;
    Value operator-(const Value& b) const;
    Value operator*(const Value& b) const;
    Value operator/(const Value& b) const;
    Value operator%(const Value& b) const;
    bool operator==(const Value& b) const;
    bool operator!=(const Value& b) const;
    bool operator<(const Value& b) const;
    bool operator>(const Value& b) const;
    bool operator<=(const Value& b) const;
    bool operator>=(const Value& b) const;
};

// A write to an element further than this beyond the current length does
// nothing, so that no single write can ask for gigabytes.
inline constexpr size_t kMaxElementGrowth = 16777216;

// The text form of a real: %g with six significant digits.
std::string formatReal(double d);
