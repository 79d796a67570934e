/*
 * Tests Value: the payload each constructor fills, its readings as text, integer, real and truth
 * value, the fixed errors for a wrong container kind, how arrays grow and splice, and the kind
 * rules of arithmetic and comparison. Rows live in case tables walked in loops, with SCOPED_TRACE
 * naming the failing row. expectSameValue compares every payload field, so a value that keeps a
 * stale payload from an earlier kind fails. Array text is random, so one test replays the shared
 * vemu_rng engine to predict it.
 */
#include "syntax/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "syntax/rng.h"

namespace {

// Edge inputs: NaN and infinity, plus the int64 extremes, which show integer wrap-around and kMin
// as the result for reals that do not fit in int64.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

Value arrayOf(Value::Array elements) {
    return Value(std::move(elements));
}

// Reals compare by bits that matter here: NaN matches NaN, and the sign of
// a zero counts.
void expectSameReal(double actual, double expected) {
    // NaN never compares equal, so a NaN expectation only asks for any NaN.
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << actual;
        return;
    }
    EXPECT_EQ(actual, expected);
    // EXPECT_EQ holds 0.0 and -0.0 equal, so the sign bit is checked on its own.
    EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << actual;
}

// Kind and every payload field, inactive ones included.
void expectSameValue(const Value& actual, const Value& expected) {
    // ASSERT returns from the helper on a kind or size mismatch, so the element loop never indexes
    // past the shorter array. Elements are compared by recursion, dictionaries by size only.
    ASSERT_EQ(actual.getType(), expected.getType());
    EXPECT_EQ(actual.text(), expected.text());
    EXPECT_EQ(actual.integer(), expected.integer());
    expectSameReal(actual.real(), expected.real());
    ASSERT_EQ(actual.array().size(), expected.array().size());
    for (size_t i = 0; i < actual.array().size(); ++i) {
        SCOPED_TRACE(i);
        expectSameValue(actual.array()[i], expected.array()[i]);
    }
    EXPECT_EQ(actual.dict().size(), expected.dict().size());
}

// Returns the message of a std::runtime_error thrown by action, or "(no error)" when action
// returns; other exception types are not caught.
std::string errorText(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

// Every row lists all five payloads, so a constructor that leaves anything in an inactive one
// fails. A null const char* gives an empty STRING, not VOID, and the text built with length 3
// keeps its inner NUL.
TEST(ValueConstruction, EachConstructorSetsKindAndOnlyItsOwnPayload) {
    struct Case {
        Value value;
        ValueType type;
        std::string text;
        int64_t integer;
        double real;
        size_t elements;
        size_t entries;
    };
    const std::vector<Case> cases = {
        {Value(), ValueType::VOID, "", 0, 0.0, 0, 0},
        {Value(std::string("a\0b", 3)), ValueType::STRING, std::string("a\0b", 3), 0, 0.0, 0, 0},
        {Value("abc"), ValueType::STRING, "abc", 0, 0.0, 0, 0},
        {Value(static_cast<const char*>(nullptr)), ValueType::STRING, "", 0, 0.0, 0, 0},
        {Value(int32_t{-1}), ValueType::INT, "", -1, 0.0, 0, 0},
        {Value(kMin), ValueType::INT, "", kMin, 0.0, 0, 0},
        {Value(-0.0), ValueType::REAL, "", 0, -0.0, 0, 0},
        {Value(2.5), ValueType::REAL, "", 0, 2.5, 0, 0},
        {arrayOf({Value(1), Value("x")}), ValueType::ARRAY, "", 0, 0.0, 2, 0},
        {Value(Value::Dict{{"k", Value(1)}}), ValueType::DICT, "", 0, 0.0, 0, 1},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        EXPECT_EQ(c.value.getType(), c.type);
        EXPECT_EQ(static_cast<int32_t>(c.value.getType()), static_cast<int32_t>(c.type));
        EXPECT_EQ(c.value.text(), c.text);
        EXPECT_EQ(c.value.integer(), c.integer);
        expectSameReal(c.value.real(), c.real);
        EXPECT_EQ(c.value.array().size(), c.elements);
        EXPECT_EQ(c.value.dict().size(), c.entries);
    }
    EXPECT_TRUE(Value().isVoid());
    EXPECT_TRUE(Value(1.0).isReal());
    EXPECT_FALSE(Value(1).isReal());
}

// expectSameValue also checks text, so the integer assigned over "text" must leave the text
// payload empty. The copy written two levels down must leave the original's inner string as it
// was.
TEST(ValueConstruction, AssignmentOverwritesInactivePayloadsAndCopiesDeeply) {
    Value target("text");
    target = Value(7);
    expectSameValue(target, Value(7));

    Value original = arrayOf({arrayOf({Value("inner")})});
    Value copy = original;
    copy.asArrayMutable()[0].asArrayMutable()[0] = Value("changed");
    EXPECT_EQ(original.array()[0].array()[0].text(), "inner");
}

// A dictionary and an empty array read as "", a one-element array reads as its element, and nested
// arrays are descended to a non-array. 0.1 + 0.2 prints "0.3" because of the six-digit format.
TEST(ValueText, ScalarsAndContainersReadAsText) {
    struct Case {
        Value value;
        std::string text;
    };
    const std::vector<Case> cases = {
        {Value(), ""},
        {Value("abc"), "abc"},
        {Value(0), "0"},
        {Value(-42), "-42"},
        {Value(kMax), "9223372036854775807"},
        {Value(kMin), "-9223372036854775808"},
        {Value(2.5), "2.5"},
        {Value(100.0), "100"},
        {Value(0.1 + 0.2), "0.3"},
        {Value(1e20), "1e+20"},
        {Value(Value::Dict{{"k", Value(1)}}), ""},
        {arrayOf({}), ""},
        {arrayOf({Value(5)}), "5"},
        {arrayOf({arrayOf({Value(1.5)})}), "1.5"},
        {arrayOf({arrayOf({})}), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.asString(), c.text);
    }
}

// The rows follow the printf "%g" pattern with six significant digits: 999999 fits but 1000000
// becomes "1e+06", 0.0001 stays plain but 0.00001 becomes "1e-05", trailing zeros go ("100"), and
// 123456789 rounds to "1.23457e+08". formatReal and asString must agree.
TEST(ValueText, RealsFormatWithSixSignificantDigits) {
    struct Case {
        double real;
        std::string text;
    };
    const std::vector<Case> cases = {
        {2.5, "2.5"},
        {1.0 / 3.0, "0.333333"},
        {100.0, "100"},
        {1000000.0, "1e+06"},
        {999999.0, "999999"},
        {0.00001, "1e-05"},
        {0.0001, "0.0001"},
        {-0.0, "-0"},
        {0.0, "0"},
        {kInf, "inf"},
        {-kInf, "-inf"},
        {kNaN, "nan"},
        {123456789.0, "1.23457e+08"},
        {-1.5e-300, "-1.5e-300"},
        {1.7976931348623157e308, "1.79769e+308"},
        {0.5, "0.5"},
        {1e100, "1e+100"},
        {2.0 / 3.0, "0.666667"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatReal(c.real), c.text) << c.real;
        EXPECT_EQ(Value(c.real).asString(), c.text) << c.real;
    }
}

// Each read picks an element afresh, and a nested pick descends again, so "a" and "b" are
// reachable. 400 reads must show every element and nothing else.
TEST(ValueText, ArrayReadsAsOneRandomElementEachTime) {
    const Value flat = arrayOf({Value(1), Value("two"), Value(3.5)});
    const Value nested = arrayOf({arrayOf({Value("a"), Value("b")}), Value("c")});
    std::set<std::string> flatSeen;
    std::set<std::string> nestedSeen;
    for (int i = 0; i < 400; ++i) {
        flatSeen.insert(flat.asString());
        nestedSeen.insert(nested.asString());
    }
    EXPECT_EQ(flatSeen, (std::set<std::string>{"1", "two", "3.5"}));
    EXPECT_EQ(nestedSeen, (std::set<std::string>{"a", "b", "c"}));
}

// The replica copies the engine's state before the read, and one uniform draw over 0..9 on it must
// give the element shown. The two states must then match, so asString took exactly that one draw
// from the shared engine.
TEST(ValueText, ArrayDrawsItsIndexFromTheSharedEngine) {
    Value elements = arrayOf({});
    for (int i = 0; i < 10; ++i)
        elements.asArrayMutable().push_back(Value(i));
    std::mt19937 replica = vemu_rng::engine();
    std::uniform_int_distribution<uint64_t> pick(0, 9);
    const uint64_t expected = pick(replica);
    EXPECT_EQ(elements.asString(), std::to_string(expected));
    EXPECT_TRUE(replica == vemu_rng::engine());
}

// Text is read as optional leading whitespace, one sign, then decimal digits up to the first other
// character. So "12abc" gives 12, "1.9" gives 1, and "0x1F" stops at the x, giving 0. Text with no
// digits, or with a value outside int64, gives 0. Reals truncate toward zero, while NaN,
// infinities, 1e30 and plus or minus 2^63 give kMin. 9223372036854774784.0 is the largest double
// below 2^63 and converts exactly. Arrays and dicts give 0.
TEST(ValueConversion, AsInt64ByKind) {
    struct Case {
        Value value;
        int64_t expected;
    };
    const std::vector<Case> cases = {
        {Value(), 0},
        {Value("12abc"), 12},
        {Value("0x1F"), 0},
        {Value("1.9"), 1},
        {Value("  42xyz"), 42},
        {Value(" \t\n\v\f\r7"), 7},
        {Value("+5"), 5},
        {Value("-5"), -5},
        {Value("-0"), 0},
        {Value("000000000000000000000000012"), 12},
        {Value(""), 0},
        {Value("abc"), 0},
        {Value("-"), 0},
        {Value("+-1"), 0},
        {Value("- 5"), 0},
        {Value("\xC2\xA0"
               "5"),
         0},
        {Value("99999999999999999999"), 0},
        {Value("9223372036854775807"), kMax},
        {Value("9223372036854775808"), 0},
        {Value("-9223372036854775808"), kMin},
        {Value("-9223372036854775809"), 0},
        {Value("18446744073709551616"), 0},
        {Value(-7), -7},
        {Value(-2.9), -2},
        {Value(2.9), 2},
        {Value(-0.0), 0},
        {Value(kNaN), kMin},
        {Value(kInf), kMin},
        {Value(-kInf), kMin},
        {Value(1e30), kMin},
        {Value(9223372036854775808.0), kMin},
        {Value(-9223372036854775808.0), kMin},
        {Value(9223372036854774784.0), 9223372036854774784},
        {Value(-9223372036854774784.0), -9223372036854774784},
        {arrayOf({Value(5)}), 0},
        {Value(Value::Dict{{"k", Value(5)}}), 0},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].value.asInt64(), cases[i].expected);
    }
}

// The low 32 bits of the 64-bit reading are kept: 4294967297 is 2^32 + 1 and gives 1, and 2^31
// lands on the int32 minimum. The same holds for text, and for a real after truncation. NaN reads
// as kMin, whose low 32 bits are all zero, hence 0.
TEST(ValueConversion, AsIntKeepsTheLow32Bits) {
    struct Case {
        Value value;
        int32_t expected;
    };
    const std::vector<Case> cases = {
        {Value(int64_t{4294967297}), 1},
        {Value(int64_t{4294967296}), 0},
        {Value(int64_t{2147483648}), std::numeric_limits<int32_t>::min()},
        {Value(-1), -1},
        {Value("4294967297"), 1},
        {Value(4294967297.9), 1},
        {Value(kNaN), 0},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].value.asInt(), cases[i].expected);
    }
}

// Text is read as a real with leading whitespace and a sign, hexadecimal forms ("0x1p4" is 1 * 2^4
// = 16, "0X1.8" is 1.5), and the words inf, infinity and nan in upper or lower case. Out-of-range
// text such as "1e999", "-1e999" or "1e-999" gives positive 0.0 rather than an infinity or a tiny
// value. kMax rounds to 2^63, and -0.0 keeps its sign.
TEST(ValueConversion, AsRealByKind) {
    struct Case {
        Value value;
        double expected;
    };
    const std::vector<Case> cases = {
        {Value(), 0.0},
        {Value("1.5"), 1.5},
        {Value("  -2.5e3x"), -2500.0},
        {Value("+.5"), 0.5},
        {Value("0x1p4"), 16.0},
        {Value("0X1.8"), 1.5},
        {Value("inf"), kInf},
        {Value("-INFINITY"), -kInf},
        {Value("nan"), kNaN},
        {Value("NaN"), kNaN},
        {Value("1e999"), 0.0},
        {Value("-1e999"), 0.0},
        {Value("1e-999"), 0.0},
        {Value("abc"), 0.0},
        {Value(""), 0.0},
        {Value("e5"), 0.0},
        {Value(3), 3.0},
        {Value(kMax), 9223372036854775808.0},
        {Value(kNaN), kNaN},
        {Value(-0.0), -0.0},
        {arrayOf({Value(5)}), 0.0},
        {Value(Value::Dict{{"k", Value(5)}}), 0.0},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        expectSameReal(cases[i].value.asReal(), cases[i].expected);
    }
}

// Void, empty text and zeros of either sign are false. The text "0" is true, since text is judged
// by emptiness, and NaN is true. An array or dictionary is true once it has any element, even a
// void one or one keyed by "".
TEST(ValueConversion, TruthValueByKind) {
    struct Case {
        Value value;
        bool expected;
    };
    const std::vector<Case> cases = {
        {Value(), false},
        {Value(""), false},
        {Value("0"), true},
        {Value(0), false},
        {Value(-1), true},
        {Value(0.0), false},
        {Value(-0.0), false},
        {Value(kNaN), true},
        {Value(0.5), true},
        {arrayOf({}), false},
        {arrayOf({Value()}), true},
        {Value(Value::Dict{}), false},
        {Value(Value::Dict{{"", Value()}}), true},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].value.toBool(), cases[i].expected);
    }
}

// asArray, asDict and asArrayMutable throw std::runtime_error with these exact messages on any
// other kind. On an array, asArrayMutable writes through, which the size of 2 shows.
TEST(ValueAccess, WrongKindRaisesFixedErrors) {
    Value number(1);
    Value array = arrayOf({Value(1)});
    const Value dict(Value::Dict{{"k", Value(2)}});
    EXPECT_EQ(errorText([&] { number.asArray(); }), "Value is not an array");
    EXPECT_EQ(errorText([&] { dict.asArray(); }), "Value is not an array");
    EXPECT_EQ(errorText([&] { number.asArrayMutable(); }), "Value is not an array");
    EXPECT_EQ(errorText([&] { array.asDict(); }), "Value is not a dictionary");
    EXPECT_EQ(errorText([&] { Value().asDict(); }), "Value is not a dictionary");

    array.asArrayMutable().push_back(Value(2));
    EXPECT_EQ(array.asArray().size(), 2u);
    EXPECT_EQ(dict.asDict().at("k").integer(), 2);
}

// Neither arraySize nor arrayGet throws on other kinds: they give 0 and void. arrayGet past the
// end, SIZE_MAX included, gives void.
TEST(ValueContainers, SizeAndGetOutsideAnArrayOrItsRange) {
    const Value array = arrayOf({Value(1), Value("x")});
    EXPECT_EQ(array.arraySize(), 2u);
    EXPECT_EQ(Value("abc").arraySize(), 0u);
    EXPECT_EQ(Value(Value::Dict{{"k", Value()}}).arraySize(), 0u);
    expectSameValue(array.arrayGet(1), Value("x"));
    EXPECT_TRUE(array.arrayGet(2).isVoid());
    EXPECT_TRUE(array.arrayGet(SIZE_MAX).isVoid());
    EXPECT_TRUE(Value("abc").arrayGet(0).isVoid());
}

// Setting index 3 on a one-element array pads indexes 1 and 2 with voids, giving size 4; arraySet
// on text leaves it unchanged.
TEST(ValueContainers, SetPadsWithVoidsAndIgnoresOtherKinds) {
    Value array = arrayOf({Value(1)});
    array.arraySet(0, Value("first"));
    array.arraySet(3, Value(4));
    expectSameValue(array, arrayOf({Value("first"), Value(), Value(), Value(4)}));

    Value text("abc");
    text.arraySet(0, Value(1));
    expectSameValue(text, Value("abc"));
}

// An index more than kMaxElementGrowth past the end is ignored. On two elements, index 2 +
// kMaxElementGrowth + 1 changes nothing, nor do SIZE_MAX and SIZE_MAX - 1, and on an empty array
// index kMaxElementGrowth + 1 leaves size 0.
TEST(ValueContainers, SetFarBeyondTheEndDoesNothing) {
    Value array = arrayOf({Value(1), Value(2)});
    array.arraySet(2 + kMaxElementGrowth + 1, Value(9));
    array.arraySet(SIZE_MAX, Value(9));
    array.arraySet(SIZE_MAX - 1, Value(9));
    expectSameValue(array, arrayOf({Value(1), Value(2)}));

    Value empty = arrayOf({});
    empty.arraySet(kMaxElementGrowth + 1, Value(9));
    EXPECT_EQ(empty.arraySize(), 0u);
}

// Each argument refers into the array being changed. Setting index 40 from element 0 grows the
// array to 41 and still copies ["deep"], and element 0 then takes its own inner "deep".
// Concatenating an array with itself doubles it, from [1, "a"] to [1, "a", 1, "a"], and splicing
// in an element's contents keeps that element.
TEST(ValueContainers, SetAndConcatTakeValuesFromTheSameArray) {
    Value array = arrayOf({arrayOf({Value("deep")}), Value(2)});
    array.arraySet(40, array.array()[0]);
    ASSERT_EQ(array.arraySize(), 41u);
    expectSameValue(array.array()[40], arrayOf({Value("deep")}));

    array.arraySet(0, array.array()[0].array()[0]);
    expectSameValue(array.array()[0], Value("deep"));

    Value twice = arrayOf({Value(1), Value("a")});
    twice.arrayConcat(twice);
    expectSameValue(twice, arrayOf({Value(1), Value("a"), Value(1), Value("a")}));

    Value holder = arrayOf({arrayOf({Value(7), Value(8)})});
    holder.arrayConcat(holder.array()[0]);
    expectSameValue(holder, arrayOf({arrayOf({Value(7), Value(8)}), Value(7), Value(8)}));
}

// An array argument is spliced, so the empty array adds nothing, while void, text and a dictionary
// each append as one element. Concatenating onto a non-array leaves it unchanged.
TEST(ValueContainers, ConcatSplicesArraysAndAppendsAnythingElse) {
    Value array = arrayOf({Value(1)});
    array.arrayConcat(arrayOf({Value(2), Value(3)}));
    array.arrayConcat(Value("x"));
    array.arrayConcat(Value());
    array.arrayConcat(arrayOf({}));
    array.arrayConcat(Value(Value::Dict{}));
    expectSameValue(
        array, arrayOf({Value(1), Value(2), Value(3), Value("x"), Value(), Value(Value::Dict{})}));

    Value number(5);
    number.arrayConcat(Value(6));
    expectSameValue(number, Value(5));
}

enum class Op { Add, Sub, Mul, Div, Mod };

// Applies the Value operator for op; the final return is reached only for a value outside the
// enum.
Value apply(const Value& a, Op op, const Value& b) {
    switch (op) {
        case Op::Add:
            return a + b;
        case Op::Sub:
            return a - b;
        case Op::Mul:
            return a * b;
        case Op::Div:
            return a / b;
        case Op::Mod:
            return a % b;
    }
    return Value();
}

// expectSameValue checks the kind, so 1 + 2.5 must be the REAL 3.5 and 7 / 0.0 the REAL 0.0; the
// table fixes which kind each mix of operands gives.
TEST(ValueArithmetic, KindRulesAndResults) {
    struct Case {
        Value a;
        Op op;
        Value b;
        Value expected;
    };
    const Value array = arrayOf({Value(4)});
    const Value dict(Value::Dict{{"k", Value(4)}});
    // Integer results wrap: kMax * 2 gives -2, and 2^32 * 2^32 = 2^64 gives 0. In -, *, / and %,
    // text reads as an integer ("2.5" * 2 is 2 * 2 = 4) unless the other side is real. Division
    // truncates toward zero (-7 / 2 is -3), and kMin / -1 wraps back to kMin. Reals in % are
    // truncated first, so 7.5 % 0.9 is 7 % 0 = 0. kMin % kMax is -1 because kMin = -kMax - 1.
    const std::vector<Case> cases = {
        // Addition: strings concatenate, reals win over integers, void only
        // joins integers.
        {Value("abc"), Op::Add, Value(1), Value("abc1")},
        {Value(1), Op::Add, Value("abc"), Value("1abc")},
        {Value(1.5), Op::Add, Value("x"), Value("1.5x")},
        {Value(), Op::Add, Value("x"), Value("x")},
        {array, Op::Add, Value("x"), Value("4x")},
        {dict, Op::Add, Value("x"), Value("x")},
        {Value(1), Op::Add, Value(2.5), Value(3.5)},
        {Value(1), Op::Add, Value(), Value(1)},
        {Value(), Op::Add, Value(2), Value(2)},
        {Value(), Op::Add, Value(2.0), Value(2.0)},
        {Value(), Op::Add, Value(), Value()},
        {array, Op::Add, Value(1), Value()},
        {Value(1), Op::Add, array, Value()},
        {array, Op::Add, Value(), Value()},
        {array, Op::Add, array, Value()},
        {dict, Op::Add, Value(1), Value()},
        {array, Op::Add, Value(1.5), Value(1.5)},
        {Value(kMax), Op::Add, Value(1), Value(kMin)},
        {Value(kMin), Op::Add, Value(-1), Value(kMax)},
        // Subtraction and multiplication read strings as integers and never
        // give void.
        {Value("7"), Op::Sub, Value(2), Value(5)},
        {Value("1.5"), Op::Sub, Value(1), Value(0)},
        {Value("10"), Op::Mul, Value("3"), Value(30)},
        {Value("2.5"), Op::Mul, Value(2), Value(4)},
        {Value("2.5"), Op::Mul, Value(2.0), Value(5.0)},
        {Value(), Op::Sub, Value(), Value(0)},
        {array, Op::Mul, Value(2), Value(0)},
        {array, Op::Sub, Value(1.5), Value(-1.5)},
        {dict, Op::Sub, Value(3), Value(-3)},
        {Value(kMin), Op::Sub, Value(1), Value(kMax)},
        {Value(0), Op::Sub, Value(kMin), Value(kMin)},
        {Value(kMax), Op::Mul, Value(2), Value(-2)},
        {Value(kMin), Op::Mul, Value(-1), Value(kMin)},
        {Value(int64_t{4294967296}), Op::Mul, Value(int64_t{4294967296}), Value(0)},
        // Division: by zero gives the zero of the result kind.
        {Value(7), Op::Div, Value(0), Value(0)},
        {Value(7), Op::Div, Value(), Value(0)},
        {Value(7), Op::Div, Value("abc"), Value(0)},
        {Value(7.0), Op::Div, Value(0), Value(0.0)},
        {Value(7), Op::Div, Value(0.0), Value(0.0)},
        {Value(-7.0), Op::Div, Value(-0.0), Value(0.0)},
        {Value(7), Op::Div, Value(kNaN), Value(kNaN)},
        {Value(-7), Op::Div, Value(2), Value(-3)},
        {Value("9"), Op::Div, Value("2"), Value(4)},
        {Value(1), Op::Div, Value(4.0), Value(0.25)},
        {Value(kMin), Op::Div, Value(-1), Value(kMin)},
        {Value("-9223372036854775808"), Op::Div, Value(-1), Value(kMin)},
        {Value(kMax), Op::Div, Value(-1), Value(-kMax)},
        {Value(kMin), Op::Div, Value(1), Value(kMin)},
        // Remainder: always integer, with the sign of the dividend.
        {Value(7), Op::Mod, Value(0), Value(0)},
        {Value(7.5), Op::Mod, Value(0.0), Value(0)},
        {Value(7.5), Op::Mod, Value(0.9), Value(0)},
        {Value(-7), Op::Mod, Value(2), Value(-1)},
        {Value(7), Op::Mod, Value(-2), Value(1)},
        {Value(7.9), Op::Mod, Value(2), Value(1)},
        {Value("17"), Op::Mod, Value("5"), Value(2)},
        {Value(kMin), Op::Mod, Value(-1), Value(0)},
        {Value(kMin), Op::Mod, Value(kMax), Value(-1)},
        {Value(), Op::Mod, Value(3), Value(0)},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        expectSameValue(apply(c.a, c.op, c.b), c.expected);
    }
}

// The mixed text and number rows agree with the number being compared as its text: "2" > 10, 10 <
// "9", "1" equals 1.0, and "1.0" is above 1. An int and a real compare as reals, so 2^53 + 1
// equals 2^53 as a real but not as an int. Void equals "" and is below 0, and text orders by
// unsigned byte ("a" < "\x80"). In these rows, arrays and dictionaries are not equal even to
// themselves, though the one-element array equals 1.
TEST(ValueComparison, EqualityAndOrderingAcrossKinds) {
    struct Case {
        Value a;
        Value b;
        bool eq;
        bool lt;
        bool gt;
    };
    const Value array = arrayOf({Value(1)});
    const std::vector<Case> cases = {
        {Value("1"), Value(1), true, false, false},
        {Value("1"), Value(1.0), true, false, false},
        {Value("1.0"), Value(1), false, false, true},
        {Value("1.0"), Value(1.0), false, false, true},
        {Value(1), Value(1.0), true, false, false},
        {Value(int64_t{9007199254740993}), Value(9007199254740992.0), true, false, false},
        {Value(int64_t{9007199254740993}), Value(int64_t{9007199254740992}), false, false, true},
        {Value(), Value(""), true, false, false},
        {Value(), Value(0), false, true, false},
        {Value(), Value(1), false, true, false},
        {Value(), Value(), true, false, false},
        {Value(2), Value(10), false, true, false},
        {Value(-1), Value(0), false, true, false},
        {Value(kMin), Value(kMax), false, true, false},
        {Value(1), Value(1.5), false, true, false},
        {Value("2"), Value("10"), false, false, true},
        {Value("2"), Value(10), false, false, true},
        {Value(10), Value("9"), false, true, false},
        {Value("abc"), Value("abc"), true, false, false},
        {Value("ab"), Value("abc"), false, true, false},
        {Value("a"), Value("\x80"), false, true, false},
        {Value(kNaN), Value(kNaN), false, false, false},
        {Value(kNaN), Value(1), false, false, false},
        {Value(1.0), Value(kNaN), false, false, false},
        {Value(0.0), Value(-0.0), true, false, false},
        {array, Value(1), true, false, false},
        {array, Value("1"), true, false, false},
        {array, array, false, false, false},
        {arrayOf({}), arrayOf({}), false, false, false},
        {Value(Value::Dict{}), Value(Value::Dict{}), false, false, false},
        {Value(Value::Dict{}), Value(""), true, false, false},
        {Value(Value::Dict{}), array, false, true, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        EXPECT_EQ(c.a == c.b, c.eq);
        EXPECT_EQ(c.a != c.b, !c.eq);
        EXPECT_EQ(c.a < c.b, c.lt);
        EXPECT_EQ(c.a > c.b, c.gt);
        // <= and >= are expected as the negations of > and <, so in the NaN rows, where ==, < and
        // > are all false, both come out true.
        EXPECT_EQ(c.a <= c.b, !c.gt);
        EXPECT_EQ(c.a >= c.b, !c.lt);
    }
}

}  // namespace
