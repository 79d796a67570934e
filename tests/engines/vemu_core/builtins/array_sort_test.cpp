/*
 * Tests the pieces behind array sorting. parseSortOptions turns an options text into a direction,
 * an index flag and a key kind. sortOrder returns element indexes in sorted order and keeps equal
 * keys in input order. An element that holds an array takes one draw from the shared random engine
 * to choose the element that stands for it. The last tests call the ASORT built-in through a VM,
 * covering index results on large inputs and the accepted argument layouts.
 */
#include "builtins/array_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "base/ascii_case.h"
#include "builtins/registry.h"
#include "syntax/rng.h"
#include "vm/vm.h"

namespace {

TEST(SortOptions, WordsAreFoundAsSubstringsOfTheLowerCasedText) {
    using Key = SortOptions::Key;
    struct Case {
        const char* text;
        bool descending;
        bool indexes;
        Key key;
    };
    // When several words appear, integer beats double and length, double beats length, and length
    // beats case; "ascending" matches no word and changes nothing.
    const Case cases[] = {
        {"string,ascending", false, false, Key::CaseFoldedText},
        {"", false, false, Key::CaseFoldedText},
        {"DESCENDING", true, false, Key::CaseFoldedText},
        {"case", false, false, Key::Text},
        {"Index,Case,Des", true, true, Key::Text},
        {"int", false, false, Key::Integer},
        {"integer,double,len", false, false, Key::Integer},
        {"double,len", false, false, Key::Real},
        {"length", false, false, Key::Length},
        {"len,case", false, false, Key::Length},
        {"print", false, false, Key::Integer},  // "int" inside another word counts
        {"indexes", false, true, Key::CaseFoldedText},
    };
    for (const Case& c : cases) {
        const SortOptions o = parseSortOptions(c.text);
        EXPECT_EQ(o.descending, c.descending) << c.text;
        EXPECT_EQ(o.indexes, c.indexes) << c.text;
        EXPECT_EQ(o.key, c.key) << c.text;
    }
}

std::vector<Value> texts(std::initializer_list<const char*> list) {
    std::vector<Value> out;
    for (const char* t : list)
        out.emplace_back(t);
    return out;
}

TEST(SortOrder, EqualKeysKeepTheirInputOrderInBothDirections) {
    const std::vector<Value> items = texts({"b", "a", "B", "A", "b", "a"});
    // Traced: by folded text the a's (1, 3, 5) come before the b's (0, 2, 4). Descending puts the
    // b's first but keeps ties in input order. With case, bytes order "A" < "B" < "a" < "b". Every
    // length is 1, so "len,des" keeps the input order.
    EXPECT_EQ(sortOrder(items, parseSortOptions("")), (std::vector<size_t>{1, 3, 5, 0, 2, 4}));
    EXPECT_EQ(sortOrder(items, parseSortOptions("des")), (std::vector<size_t>{0, 2, 4, 1, 3, 5}));
    EXPECT_EQ(sortOrder(items, parseSortOptions("case")), (std::vector<size_t>{3, 2, 1, 5, 0, 4}));
    EXPECT_EQ(sortOrder(items, parseSortOptions("len,des")),
              (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
}

TEST(SortOrder, KeysFollowTheValueConversions) {
    // Ties keep input order, so under int the three zero keys come out as 3, 4, 5.
    const std::vector<Value> items{Value("10"), Value(9), Value(2.5), Value("abc"), Value(),
                                   Value("\xE3\x81\x82\xE3\x81\x82")};
    // Integer forms: 10, 9, 2, 0, 0, 0.
    EXPECT_EQ(sortOrder(items, parseSortOptions("int")), (std::vector<size_t>{3, 4, 5, 2, 1, 0}));
    // Real forms: 10, 9, 2.5, 0, 0, 0.
    EXPECT_EQ(sortOrder(items, parseSortOptions("double,des")),
              (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
    // Code points: 2, 1, 3, 3, 0, 2.
    EXPECT_EQ(sortOrder(items, parseSortOptions("len")), (std::vector<size_t>{4, 1, 0, 5, 2, 3}));
    // Texts byte-wise: "", "10", "2.5", "9", "abc", then the multi-byte one.
    EXPECT_EQ(sortOrder(items, parseSortOptions("")), (std::vector<size_t>{4, 0, 2, 1, 3, 5}));
}

TEST(SortOrder, NotANumberSortsAfterEveryNumber) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Value> items{Value(nan), Value(3.0), Value(-1.0), Value(nan), Value(2.0)};
    // Ascending gives -1, 2, 3 and then both NaNs in input order; descending reverses the numbers
    // and puts the NaNs first, still as 0 then 3.
    EXPECT_EQ(sortOrder(items, parseSortOptions("double")), (std::vector<size_t>{2, 4, 1, 0, 3}));
    EXPECT_EQ(sortOrder(items, parseSortOptions("double,des")),
              (std::vector<size_t>{0, 3, 1, 4, 2}));
}

// An element that holds an array is read as text once, so each such
// element costs one draw, in element order, and the sort sees one key.
TEST(SortOrder, AnArrayElementIsReadOnceInElementOrder) {
    // make only builds the inputs; it is separate from the shared engine that sortOrder draws
    // from.
    std::mt19937 make(7);
    std::vector<Value> items;
    for (int i = 0; i < 300; ++i) {
        Value::Array inner;
        for (int j = 0; j < 40; ++j)
            inner.emplace_back("t" + std::to_string(make() % 1000));
        items.emplace_back(std::move(inner));
        items.emplace_back("s" + std::to_string(make() % 1000));
    }
    // Copies the shared engine before sortOrder runs, so the replica makes the same draws the sort
    // will make.
    std::mt19937 replica = vemu_rng::engine();
    std::vector<std::string> keys;
    for (const Value& v : items) {
        if (v.getType() == ValueType::ARRAY) {
            // Picks one inner element uniformly, as the sort does, and lower-cases it because the
            // default key is case-folded text.
            std::uniform_int_distribution<uint64_t> pick(0, v.arraySize() - 1);
            keys.push_back(asciiLower(v.arrayGet(pick(replica)).asString()));
        } else {
            keys.push_back(asciiLower(v.asString()));
        }
    }
    std::vector<size_t> expected(items.size());
    std::iota(expected.begin(), expected.end(), size_t{0});
    // stable_sort keeps ties in input order, as sortOrder does, so the two orders must match
    // exactly.
    std::stable_sort(expected.begin(), expected.end(),
                     [&](size_t a, size_t b) { return keys[a] < keys[b]; });

    EXPECT_EQ(sortOrder(items, parseSortOptions("")), expected);
    // The shared engine moved on by exactly one draw per array element.
    EXPECT_EQ(vemu_rng::engine(), replica);
}

// Five thousand arrays of 64 random texts each; with "index" the result must hold each index from
// 0 to 4999 exactly once, whatever element is drawn for each array.
TEST(ArraySortBuiltin, ManyArraysOfArraysSortIntoAPermutation) {
    VM vm{&registerAllBuiltins};
    std::mt19937 make(11);
    Value::Array items;
    for (int i = 0; i < 5000; ++i) {
        Value::Array inner;
        for (int j = 0; j < 64; ++j)
            inner.emplace_back(std::to_string(make()));
        items.emplace_back(std::move(inner));
    }
    for (const char* options : {"index", "index,des", "index,len", "index,case"}) {
        const Value order = vm.callBuiltin("ASORT", {Value(items), Value(options)});
        ASSERT_EQ(order.arraySize(), items.size()) << options;
        std::vector<int64_t> seen;
        for (const Value& v : order.asArray())
            seen.push_back(v.asInt64());
        // After sorting, seen[i] == i at every position, which proves no index is missing or
        // repeated.
        std::sort(seen.begin(), seen.end());
        for (size_t i = 0; i < seen.size(); ++i)
            ASSERT_EQ(seen[i], static_cast<int64_t>(i)) << options;
    }
}

TEST(ArraySortBuiltin, CallFormsAndResults) {
    VM vm{&registerAllBuiltins};
    // Integers are marked with "#", so index results are told apart from texts.
    const auto show = [](const Value& v) {
        std::string out;
        for (const Value& e : v.asArray())
            out += (e.getType() == ValueType::INT ? "#" : "") + e.asString() + " ";
        return out;
    };
    const Value abc(Value::Array{Value("b"), Value("a"), Value("c")});
    EXPECT_EQ(show(vm.callBuiltin("ASORT", {abc})), "a b c ");
    // "a" sits at index 1, so the index order is 1, 0, 2.
    EXPECT_EQ(show(vm.callBuiltin("ASORT", {abc, Value("index")})), "#1 #0 #2 ");
    // With an array first and a number second, "des" in third place does not make the result
    // descending.
    EXPECT_EQ(show(vm.callBuiltin("ASORT", {abc, Value(1), Value("des")})), "a b c ");
    // With options first, an array in second place is spread into its elements and sorted together
    // with "d".
    EXPECT_EQ(show(vm.callBuiltin("ASORT", {Value("des"), abc, Value("d")})), "d c b a ");
    // An array after the second place stays one element.
    EXPECT_EQ(vm.callBuiltin("ASORT", {Value("des"), Value("x"), abc}).arraySize(), 2u);
    EXPECT_EQ(show(vm.callBuiltin("ASORT", {Value(""), Value("b"), Value("a")})), "a b ");
    // A number in first place is not sorted among the elements; only "a" and "b" come back.
    EXPECT_EQ(show(vm.callBuiltin("ASORT", {Value(3), Value("b"), Value("a")})), "a b ");
    // With no arguments, or with options and no elements, the result is an empty array.
    EXPECT_EQ(vm.callBuiltin("ASORT", {}).getType(), ValueType::ARRAY);
    EXPECT_EQ(vm.callBuiltin("ASORT", {Value("int")}).arraySize(), 0u);
    EXPECT_EQ(vm.callBuiltin("ASORT", {Value("int"), Value(Value::Array{})}).arraySize(), 0u);
}

}  // namespace
