/*
 * Checks dedupElements against a slow reference that compares each element with every element kept
 * before it, over two thousand random inputs drawn from scalars picked to stress "==". Further
 * tests pin down which of several equal elements is kept and where, and show that arrays and
 * dictionaries are always kept. The last test calls the ARRAYDEDUP built-in through a VM with all
 * built-ins registered and checks what it returns for no argument, for a text and for a
 * dictionary.
 */
#include "builtins/array_dedup.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

#include "builtins/registry.h"
#include "vm/vm.h"

namespace {

// The rule as written: keep an element when no element kept before it is
// equal to it by "==" (arrays and dictionaries equal nothing).
std::vector<Value> dedupByComparingPairs(const std::vector<Value>& elements) {
    std::vector<Value> kept;
    for (const Value& v : elements) {
        // A container is never dropped and never causes a later element to be dropped, so "=="
        // only ever compares two scalars.
        const bool container =
            v.getType() == ValueType::ARRAY || v.getType() == ValueType::DICT;
        bool repeated = false;
        for (const Value& k : kept) {
            const bool keptContainer =
                k.getType() == ValueType::ARRAY || k.getType() == ValueType::DICT;
            if (!container && !keptContainer && k == v) {
                repeated = true;
                break;
            }
        }
        // Only the first element of each equal group is kept, and kept elements stay in input
        // order; the cost is quadratic, which is affordable for inputs of at most twelve elements.
        if (!repeated) kept.push_back(v);
    }
    return kept;
}

// Writes each value's type number and its text, so two results match only when both agree element
// by element, and a mismatch prints readably.
std::string describe(const std::vector<Value>& values) {
    std::string out;
    for (const Value& v : values)
        out += std::to_string(static_cast<int>(v.getType())) + ":" + v.asString() + " ";
    return out;
}

// Scalars chosen so that "==" meets every case: numbers equal across kinds,
// texts equal to numbers' texts, texts that only look equal, void and "".
std::vector<Value> scalarPool() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // 9007199254740993 and 9007199254740992 differ as integers but become the same double, because
    // doubles above 2^53 step by 2, so integer and real kinds have to be told apart.
    return {Value(),
            Value(""),
            Value("0"),
            Value(0),
            Value(0.0),
            Value(-0.0),
            Value(1),
            Value("1"),
            Value(1.0),
            Value("1.0"),
            Value(1.0000001),  // reads as the text 1
            Value(int64_t{9007199254740993}),
            Value(int64_t{9007199254740992}),
            Value(9007199254740992.0),
            Value("9007199254740992"),
            Value(1e20),
            Value("1e+20"),
            Value(nan),
            Value("nan"),
            Value("x"),
            Value("X"),
            Value(-5),
            Value("-5"),
            Value(-5.0)};
}

TEST(ArrayDedup, AgreesWithComparingEveryPair) {
    const std::vector<Value> pool = scalarPool();
    // The fixed seed makes every run draw the same inputs, so a failure can be reproduced.
    std::mt19937 make(3);
    std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
    for (int round = 0; round < 2000; ++round) {
        std::vector<Value> items;
        // make() % 12 is 0..11, so each input holds 1 to 12 elements and is never empty.
        const size_t n = 1 + make() % 12;
        for (size_t i = 0; i < n; ++i)
            items.push_back(pool[pick(make)]);
        const std::vector<Value> fast = dedupElements(items);
        const std::vector<Value> slow = dedupByComparingPairs(items);
        ASSERT_EQ(describe(fast), describe(slow)) << "input " << describe(items);
    }
}

TEST(ArrayDedup, KeepsTheFirstOfEqualElementsInPlace) {
    const std::vector<Value> items{Value(1), Value("1"), Value(2), Value(1.0), Value("a"),
                                   Value(), Value(""), Value(2.0), Value("A")};
    // Traced: 1 is kept; "1" and 1.0 equal it and are dropped; 2 is kept and 2.0 is dropped; "a"
    // is kept; void is kept and "" is dropped as equal to it; "A" differs in case and is kept.
    EXPECT_EQ(describe(dedupElements(items)), "2:1 2:2 1:a 0: 1:A ");
}

TEST(ArrayDedup, ArraysAndDictionariesAreAlwaysKeptAndDropNothing) {
    const Value array(Value::Array{Value("x")});
    const Value dict(Value::Dict{});
    const std::vector<Value> items{array, Value("x"), array, dict, Value(""), dict, Value()};
    const std::vector<Value> kept = dedupElements(items);
    // Of seven elements only the void is dropped, as equal to the earlier ""; both copies of the
    // array and of the dictionary survive.
    ASSERT_EQ(kept.size(), 6u);
    EXPECT_EQ(kept[1].asString(), "x");
    EXPECT_EQ(kept[4].asString(), "");
    EXPECT_EQ(kept[5].getType(), ValueType::DICT);
}

TEST(ArrayDedupBuiltin, DefaultsAndKinds) {
    VM vm{&registerAllBuiltins};
    // With no argument the result is an empty array, a text comes back as the same text, and a
    // dictionary stays a dictionary.
    EXPECT_EQ(vm.callBuiltin("ARRAYDEDUP", {}).getType(), ValueType::ARRAY);
    EXPECT_EQ(vm.callBuiltin("ARRAYDEDUP", {}).arraySize(), 0u);
    const Value text = vm.callBuiltin("ARRAYDEDUP", {Value("a,a")});
    EXPECT_EQ(text.getType(), ValueType::STRING);
    EXPECT_EQ(text.asString(), "a,a");
    const Value dict = vm.callBuiltin("ARRAYDEDUP", {Value(Value::Dict{{"k", Value(1)}})});
    EXPECT_EQ(dict.getType(), ValueType::DICT);
}

}  // namespace
