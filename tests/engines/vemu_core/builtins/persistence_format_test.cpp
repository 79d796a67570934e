/*
 * Checks the JSON form of one saved value. encodeSavedValue writes an object with a kind code in t
 * and, except for void, a payload in v, and nests the same form inside arrays and dicts.
 * decodeSavedValue fills missing parts leniently but gives no value when a payload anywhere has
 * the wrong JSON type. isSupportedSaveFormat decides whether a whole file has the save layout, and
 * sameValue compares decoded values by kind and payload at every depth.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "builtins/save_file_format.h"

namespace {

using nlohmann::json;

// dump() with no indent gives compact text, so the expected strings carry no spaces.
std::string encoded(const Value& v) {
    return encodeSavedValue(v).dump();
}

// The int64 minimum is written exactly, 2.0 keeps its point, and nan and both infinities become
// null. Dict keys come out sorted, so a comes before b.
TEST(SaveFileFormat, EncodesEveryKindWithItsCode) {
    EXPECT_EQ(encoded(Value()), R"({"t":"v"})");
    EXPECT_EQ(encoded(Value("日本")), R"({"t":"s","v":"日本"})");
    EXPECT_EQ(encoded(Value(int64_t{-9223372036854775807 - 1})),
              R"({"t":"i","v":-9223372036854775808})");
    EXPECT_EQ(encoded(Value(2.0)), R"({"t":"r","v":2.0})");
    EXPECT_EQ(encoded(Value(0.1)), R"({"t":"r","v":0.1})");
    EXPECT_EQ(encoded(Value(std::nan(""))), R"({"t":"r","v":null})");
    EXPECT_EQ(encoded(Value(-std::numeric_limits<double>::infinity())), R"({"t":"r","v":null})");
    EXPECT_EQ(encoded(Value(Value::Array{})), R"({"t":"a","v":[]})");
    EXPECT_EQ(encoded(Value(Value::Dict{})), R"({"t":"d","v":{}})");
    const Value nested(Value::Dict{
        {"b", Value(Value::Array{Value(1), Value(Value::Array{Value("x")}), Value()})},
        {"a", Value(1.5)},
    });
    EXPECT_EQ(encoded(nested),
              R"({"t":"d","v":{"a":{"t":"r","v":1.5},"b":{"t":"a","v":[{"t":"i","v":1},)"
              R"({"t":"a","v":[{"t":"s","v":"x"}]},{"t":"v"}]}}})");
}

// Equality of kinds and payloads at every level (the language's own ==
// never calls two arrays equal).
bool sameValue(const Value& a, const Value& b) {
    // Kinds are compared first, so INT 1 and REAL 1.0 differ.
    if (a.getType() != b.getType()) return false;
    switch (a.getType()) {
        case ValueType::STRING:
            return a.text() == b.text();
        case ValueType::INT:
            return a.integer() == b.integer();
        case ValueType::REAL:
            // Nan never equals itself, so two nans are counted equal here.
            return a.real() == b.real() || (std::isnan(a.real()) && std::isnan(b.real()));
        case ValueType::ARRAY:
            // The four-iterator form also requires equal lengths.
            return std::equal(a.array().begin(), a.array().end(), b.array().begin(), b.array().end(),
                              sameValue);
        case ValueType::DICT:
            return std::equal(a.dict().begin(), a.dict().end(), b.dict().begin(), b.dict().end(),
                              [](const auto& x, const auto& y) {
                                  return x.first == y.first && sameValue(x.second, y.second);
                              });
        // Other kinds carry no payload, so a matching kind is enough.
        default:
            return true;
    }
}

// The list mixes int, real and string, so each element must keep its own kind.
TEST(SaveFileFormat, RoundTripsKindsAtEveryLevel) {
    const Value values[] = {
        Value(),
        Value(""),
        Value(int64_t{42}),
        Value(2.0),
        Value(Value::Dict{{"list", Value(Value::Array{Value(1), Value(2.0), Value("s")})},
                          {"inner", Value(Value::Dict{{"k", Value()}})}}),
    };
    for (const Value& v : values) {
        const std::optional<Value> back = decodeSavedValue(json::parse(encoded(v)));
        ASSERT_TRUE(back) << encoded(v);
        EXPECT_TRUE(sameValue(*back, v)) << encoded(v);
    }
}

// A missing t gives void, and a missing v gives an empty or zero value. An int payload given as a
// real is cut toward zero, so 3.9 gives 3 and -3.9 gives -3, and 18446744073709551615 wraps to -1.
// A null real gives 0.0, a container of the wrong kind gives an empty one, and an unknown code
// gives void.
TEST(SaveFileFormat, DecodesLenientlyWhereTheFormLeavesRoom) {
    struct Case {
        const char* text;
        Value expected;
    };
    const Case cases[] = {
        {R"({})", Value()},
        {R"({"t":"s"})", Value("")},
        {R"({"t":"i"})", Value(int64_t{0})},
        {R"({"t":"i","v":3.9})", Value(int64_t{3})},
        {R"({"t":"i","v":-3.9})", Value(int64_t{-3})},
        {R"({"t":"i","v":18446744073709551615})", Value(int64_t{-1})},
        {R"({"t":"r"})", Value(0.0)},
        {R"({"t":"r","v":null})", Value(0.0)},
        {R"({"t":"r","v":3})", Value(3.0)},
        {R"({"t":"a","v":"not an array"})", Value(Value::Array{})},
        {R"({"t":"d","v":[1]})", Value(Value::Dict{})},
        {R"({"t":"x","v":1})", Value()},
    };
    for (const Case& c : cases) {
        const std::optional<Value> v = decodeSavedValue(json::parse(c.text));
        ASSERT_TRUE(v) << c.text;
        EXPECT_TRUE(sameValue(*v, c.expected)) << c.text;
    }
}

// Each of these refuses the whole value: strings where numbers belong, a null or 1e30 for an int,
// a code that is not a string, and an array or dict entry that is not a typed object.
TEST(SaveFileFormat, RefusesValuesOfTheWrongJsonType) {
    const char* bad[] = {
        R"([])",
        R"("s")",
        R"({"t":1})",
        R"({"t":"s","v":1})",
        R"({"t":"i","v":"3"})",
        R"({"t":"i","v":null})",
        R"({"t":"i","v":1e30})",
        R"({"t":"r","v":"1.5"})",
        R"({"t":"a","v":[1]})",
        R"({"t":"a","v":[{"t":"i","v":1},{"t":"s","v":2}]})",
        R"({"t":"d","v":{"k":"bare"}})",
    };
    for (const char* text : bad)
        EXPECT_FALSE(decodeSavedValue(json::parse(text))) << text;
}

// Only the layout is checked: an object whose members are objects with a known string code.
// Payloads are not decoded, as the "not checked" element shows, and an empty object qualifies.
TEST(SaveFileFormat, RecognisesOnlyObjectsOfTypedMembers) {
    struct Case {
        const char* text;
        bool supported;
    };
    const Case cases[] = {
        {R"({})", true},
        {R"({"a":{"t":"s"},"b":{"t":"v","delimiter":","}})", true},
        {R"({"a":{"t":"a","v":[1,2,"not checked"]}})", true},
        {R"([])", false},
        {R"({"x":1})", false},
        {R"({"x":{}})", false},
        {R"({"x":{"t":1}})", false},
        {R"({"x":{"t":"q"}})", false},
        {R"("text")", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSupportedSaveFormat(json::parse(c.text)), c.supported) << c.text;
}

}  // namespace
