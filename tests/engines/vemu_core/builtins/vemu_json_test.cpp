/*
 * Tests VemuJson's conversion between JSON text, nlohmann::json and the VM's Value. parse turns
 * text into a Value; encode turns a Value into nlohmann::json, which compact dumps without
 * spacing; decode goes from nlohmann::json back to a Value. The tests fix the typing rules: null
 * becomes VOID, booleans become 0 and 1, integral numbers that fit int64 become INT and other
 * numbers become REAL. They also cover comment skipping, rejection of invalid UTF-8, and a nesting
 * limit of 128 enclosing containers, enforced in both directions with the message "JSON nesting
 * limit".
 */
#include "builtins/vemu_json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

using nlohmann::json;

// Builds depth opening brackets, then inner, then depth closing brackets, so nested(2, "1") is
// "[[1]]".
std::string nested(int depth, const std::string& inner) {
    return std::string(static_cast<size_t>(depth), '[') + inner +
           std::string(static_cast<size_t>(depth), ']');
}

// A value `depth` arrays deep around `inner`.
Value nestedValue(int depth, Value inner) {
    // Each pass wraps the current value in a one-element array, so nestedValue(2, 1) encodes to
    // the same text as nested(2, "1").
    for (int i = 0; i < depth; ++i)
        inner = Value(Value::Array{std::move(inner)});
    return inner;
}

// The 0 passed to encode is the same argument whose limit the encode tests probe; dump() with no
// indent gives text without spaces.
std::string compact(const Value& v) {
    return VemuJson::encode(v, 0).dump();
}

TEST(VemuJsonDecode, EachJsonKindBecomesItsValue) {
    struct Case {
        const char* text;
        ValueType type;
        const char* asText;
    };
    const Case cases[] = {
        {"null", ValueType::VOID, ""},
        {"true", ValueType::INT, "1"},
        {"false", ValueType::INT, "0"},
        {"\"\\u65e5x\"", ValueType::STRING, "\xE6\x97\xA5x"},
        {"9223372036854775807", ValueType::INT, "9223372036854775807"},
        {"-9223372036854775808", ValueType::INT, "-9223372036854775808"},
        {"1.0", ValueType::INT, "1"},
        {"1e3", ValueType::INT, "1000"},
        {"-2.0E1", ValueType::INT, "-20"},
        {"2.5", ValueType::REAL, "2.5"},
        {"1e300", ValueType::REAL, "1e+300"},
        {"[]", ValueType::ARRAY, ""},
        {"{}", ValueType::DICT, ""},
    };
    for (const Case& c : cases) {
        const Value v = VemuJson::parse(c.text);
        EXPECT_EQ(v.getType(), c.type) << c.text;
        if (c.type != ValueType::ARRAY && c.type != ValueType::DICT) {
            EXPECT_EQ(v.asString(), c.asText) << c.text;
        }
    }
}

// 18446744073709551615 fits an unsigned 64-bit integer but not int64, so it becomes a REAL rather
// than an INT.
TEST(VemuJsonDecode, NumbersBeyondTheSigned64BitRangeAreReals) {
    const Value huge = VemuJson::parse("18446744073709551615");
    ASSERT_TRUE(huge.isReal());
    EXPECT_EQ(huge.asReal(), 18446744073709551615.0);
    const Value justAbove = VemuJson::parse("9223372036854775808");
    ASSERT_TRUE(justAbove.isReal());
    EXPECT_EQ(justAbove.asReal(), 9223372036854775808.0);
    // 2^63 written with an exponent is integral but outside the range.
    EXPECT_TRUE(VemuJson::parse("9.223372036854775808e18").isReal());
    EXPECT_TRUE(VemuJson::parse("-1e19").isReal());
    // -2^63 is exactly the lowest int64, so even its exponent form becomes INT.
    const Value lowest = VemuJson::parse("-9.223372036854775808e18");
    EXPECT_EQ(lowest.getType(), ValueType::INT);
    EXPECT_EQ(lowest.asInt64(), std::numeric_limits<int64_t>::min());
}

// Written without fraction or exponent, a number is an integer exactly when
// it fits 64 bits; the reals beyond -2^63 round to -2^63 itself, which must
// not turn them back into that integer.
TEST(VemuJsonDecode, IntegersWithoutFractionBeyond64BitsAreRealsOnBothSides) {
    struct Case {
        const char* text;
        ValueType type;
        double real;  // the value of a real
    };
    // Doubles near 2^63 are spaced 2048 apart. -9223372036854776833 is 2^63 + 1025 below zero, so
    // it rounds to the neighbour 2048 further out, -9223372036854777856, and must stay REAL.
    const Case cases[] = {
        {"-9223372036854775808", ValueType::INT, 0},
        {"9223372036854775807", ValueType::INT, 0},
        {"-9223372036854775809", ValueType::REAL, -9223372036854775808.0},
        {"-9223372036854776833", ValueType::REAL, -9223372036854777856.0},
        {"-18446744073709551616", ValueType::REAL, -18446744073709551616.0},
        {"9223372036854775808", ValueType::REAL, 9223372036854775808.0},
        {"18446744073709551616", ValueType::REAL, 18446744073709551616.0},
        {"-100000000000000000000000", ValueType::REAL, -1e23},
    };
    for (const Case& c : cases) {
        const Value v = VemuJson::parse(c.text);
        EXPECT_EQ(v.getType(), c.type) << c.text;
        if (c.type == ValueType::REAL) {
            EXPECT_EQ(v.asReal(), c.real) << c.text;
        }
    }
    EXPECT_EQ(VemuJson::parse("-9223372036854775808").asInt64(),
              std::numeric_limits<int64_t>::min());
    EXPECT_EQ(VemuJson::parse("9223372036854775807").asInt64(),
              std::numeric_limits<int64_t>::max());
    // The same values with a fraction or an exponent follow the table of
    // integral numbers.
    EXPECT_EQ(VemuJson::parse("-9223372036854775808.0").getType(), ValueType::INT);
    EXPECT_EQ(VemuJson::parse("-9223372036854775809.0").getType(), ValueType::INT);
    EXPECT_EQ(VemuJson::parse("-9.3e18").getType(), ValueType::REAL);
}

// The second "a" replaces the first value outright, and the dict encodes its keys as a then b.
TEST(VemuJsonDecode, ARepeatedKeyKeepsTheLastValue) {
    EXPECT_EQ(compact(VemuJson::parse(R"({"a":1,"b":[2],"a":{"c":3}})")),
              R"({"a":{"c":3},"b":[2]})");
}

// 2^20 empty objects: every one comes back, in an array of that size.
TEST(VemuJsonParse, AMillionObjectsAreAllRead) {
    // kCount is 1048576. A comma goes before every object except the first, so the text is
    // "[{},{},...]".
    constexpr size_t kCount = size_t{1} << 20;
    std::string text = "[";
    for (size_t i = 0; i < kCount; ++i)
        text += i == 0 ? "{}" : ",{}";
    text += "]";
    const Value v = VemuJson::parse(text);
    ASSERT_TRUE(v.isArray());
    ASSERT_EQ(v.arraySize(), kCount);
    EXPECT_EQ(v.arrayGet(0).getType(), ValueType::DICT);
    EXPECT_EQ(v.arrayGet(kCount - 1).getType(), ValueType::DICT);
    EXPECT_TRUE(v.arrayGet(kCount - 1).asDict().empty());
}

TEST(VemuJsonDecode, ContainersKeepOrderAndKeys) {
    const Value v = VemuJson::parse(R"({"a":[1,2.5,true,null],"b":{"c":"d"}})");
    ASSERT_EQ(v.getType(), ValueType::DICT);
    const Value& a = v.asDict().at("a");
    ASSERT_EQ(a.arraySize(), 4u);
    EXPECT_EQ(a.arrayGet(0).asInt64(), 1);
    EXPECT_EQ(a.arrayGet(1).asReal(), 2.5);
    EXPECT_EQ(a.arrayGet(2).asInt64(), 1);
    EXPECT_TRUE(a.arrayGet(3).isVoid());
    EXPECT_EQ(v.asDict().at("b").asDict().at("c").asString(), "d");
}

// Trailing commas, empty text, unclosed containers, truncated literals, a second top-level value,
// single-quoted keys and an unclosed comment all throw.
TEST(VemuJsonParse, CommentsAreSkippedAndBadTextThrows) {
    EXPECT_EQ(compact(VemuJson::parse("[1, 2] // note")), "[1,2]");
    EXPECT_EQ(compact(VemuJson::parse("/* a */ [1, /* b */ 2]\n// end")), "[1,2]");
    for (const char* bad : {"[1,]", "", "{", "nul", "[1] [2]", "{'a':1}", "/* open"})
        EXPECT_ANY_THROW(VemuJson::parse(bad)) << bad;
    // Text that is not UTF-8 is refused, inside strings and out.
    EXPECT_ANY_THROW(VemuJson::parse("\"\xFF\""));
    // These bytes are the first two of the three-byte sequence decoded above, cut short inside a
    // string.
    EXPECT_ANY_THROW(VemuJson::parse("\"\xE6\x97\""));
}

TEST(VemuJsonParse, NestingIsLimitedTo128EnclosingContainers) {
    // A container start inside 128 others is still fine; a value is not.
    EXPECT_NO_THROW(VemuJson::parse(nested(129, "")));
    EXPECT_NO_THROW(VemuJson::parse(nested(128, "1")));
    // nested(129, "") puts its innermost container start inside 128 others, which is allowed.
    // nested(129, "1") places a value inside 129 containers, and nested(128, "{\"k\":1}") places 1
    // inside 129, so both are refused.
    for (const std::string& deep :
         {nested(130, ""), nested(129, "1"), nested(128, "{\"k\":1}"), nested(100000, "")}) {
        try {
            VemuJson::parse(deep);
            ADD_FAILURE() << "parsed " << deep.size() << " bytes";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "JSON nesting limit");
        }
    }
    // An object's key counts like a value.
    EXPECT_NO_THROW(VemuJson::parse(nested(127, "{\"k\":1}")));
    // Objects nest like arrays, and a limit reached late in a long document
    // is still found.
    std::string objects;
    // Each "{\"k\":" is 5 bytes and opens one object. After 129 of them the final {} sits inside
    // 129 containers, and the 100000 leading spaces put that point far into the text.
    for (int i = 0; i < 129; ++i)
        objects += "{\"k\":";
    EXPECT_THROW(VemuJson::parse(std::string(100000, ' ') + objects + "{}"), std::runtime_error);
    // substr(0, 640) keeps exactly 128 openings. Then {} and 128 closing braces complete a
    // document whose innermost {} has 128 enclosing containers.
    EXPECT_NO_THROW(VemuJson::parse(objects.substr(0, 128 * 5) + "{}" + std::string(128, '}')));
}

// Integers print bare, reals keep a decimal point ("2.0"), and NaN and both infinities become
// null. Dict keys come out in byte order, so "A" precedes "a" and "b" whatever the insertion
// order.
TEST(VemuJsonEncode, EachValueKindBecomesItsJson) {
    EXPECT_EQ(compact(Value()), "null");
    EXPECT_EQ(compact(Value("a\"b")), R"("a\"b")");
    EXPECT_EQ(compact(Value(int64_t{-7})), "-7");
    EXPECT_EQ(compact(Value(std::numeric_limits<int64_t>::max())), "9223372036854775807");
    EXPECT_EQ(compact(Value(2.0)), "2.0");
    EXPECT_EQ(compact(Value(0.1)), "0.1");
    EXPECT_EQ(compact(Value(std::nan(""))), "null");
    EXPECT_EQ(compact(Value(std::numeric_limits<double>::infinity())), "null");
    EXPECT_EQ(compact(Value(-std::numeric_limits<double>::infinity())), "null");
    Value::Dict d;
    d["b"] = Value(int64_t{1});
    d["a"] = Value(Value::Array{Value("x"), Value()});
    d["A"] = Value(Value::Dict{});
    EXPECT_EQ(compact(Value(d)), R"({"A":{},"a":["x",null],"b":1})");
}

// Mirrors the parse limit. 128 arrays around 1 encode, and so do 128 arrays around an empty array
// (129 containers, innermost empty), but 129 around an empty array throw.
TEST(VemuJsonEncode, ValuesDeeperThanTheLimitThrow) {
    EXPECT_EQ(compact(nestedValue(128, Value(int64_t{1}))), nested(128, "1"));
    EXPECT_EQ(compact(nestedValue(128, Value(Value::Array{}))), nested(129, ""));
    EXPECT_THROW(compact(nestedValue(129, Value(Value::Array{}))), std::runtime_error);
    try {
        compact(nestedValue(129, Value(int64_t{1})));
        ADD_FAILURE() << "encoded";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "JSON nesting limit");
    }
    // decode throws at a second argument of 129 even for a scalar and accepts 128, so that
    // argument is checked before the value's own nesting.
    EXPECT_THROW(VemuJson::decode(json(1), 129), std::runtime_error);
    EXPECT_NO_THROW(VemuJson::decode(json(1), 128));
}

// The text is compact with its keys already in byte order, so encoding must reproduce it byte for
// byte, non-ASCII characters and escapes included. The second check goes through a 4-space
// indented dump and back.
TEST(VemuJsonRoundTrip, EveryKindComesBackAsItWent) {
    const std::string text =
        R"({"d":{"e":[]},"i":-12,"l":[1,[2,[3]],{}],"n":null,"r":2.5,"s":"日本 é \"q\" \\ 😀"})";
    const Value v = VemuJson::parse(text);
    EXPECT_EQ(compact(v), text);
    EXPECT_EQ(compact(VemuJson::parse(VemuJson::encode(v, 0).dump(4))), text);
}

}  // namespace
