// Copies of a value share its text, array or dictionary until one of them is
// written; every write must leave the other copies exactly as they were.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "syntax/value.h"

namespace {

Value arrayOf(Value::Array elements) {
    return Value(std::move(elements));
}

// Each row writes through a different mutator. The copy must share storage before the write and
// own separate storage after it, while the original keeps its kind, text, array size and
// dictionary size. originalAfter is checked only for arrays, so the dictionary row leaves it "".
TEST(ValueSharing, ACopySharesUntilWrittenAndTheWriteStaysInTheCopy) {
    struct Case {
        const char* what;
        Value original;
        std::function<void(Value&)> write;
        std::string originalAfter;  // asString of the original's first element or text
    };
    const std::vector<Case> cases = {
        {"text appended", Value("ab"), [](Value& v) { v.appendText("cd"); }, "ab"},
        {"element set", arrayOf({Value("x")}), [](Value& v) { v.arraySet(0, Value("y")); }, "x"},
        {"element appended", arrayOf({Value("x")}),
         [](Value& v) { v.arrayConcat(arrayOf({Value("z"), Value("w")})); }, "x"},
        {"array changed in place", arrayOf({Value("x")}),
         [](Value& v) { v.asArrayMutable()[0] = Value("q"); }, "x"},
        {"entry added", Value(Value::Dict{{"k", Value("x")}}),
         [](Value& v) { v.asDictMutable()["a"] = Value("y"); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // before is taken ahead of copy and is never written, so it keeps the original's state to
        // compare against after the write.
        const Value before = c.original;
        Value copy = c.original;
        EXPECT_TRUE(copy.sharesStorageWith(c.original));
        c.write(copy);
        EXPECT_FALSE(copy.sharesStorageWith(c.original));
        EXPECT_EQ(c.original.getType(), before.getType());
        EXPECT_EQ(c.original.text(), before.text());
        EXPECT_EQ(c.original.arraySize(), before.arraySize());
        EXPECT_EQ(c.original.dict().size(), before.dict().size());
        if (c.original.isArray()) {
            EXPECT_EQ(c.original.arrayGet(0).asString(), c.originalAfter);
        }
    }
}

// inner is held twice by outer, by itself, and through copy. Writing element 1 of copy's first
// element must separate copy and that element from their shared storage, leaving 2 in every other
// holder.
TEST(ValueSharing, AnElementWrittenDeepInsideACopyLeavesEveryOtherHolderAlone) {
    const Value inner = arrayOf({Value(1), Value(2)});
    const Value outer = arrayOf({inner, inner});
    Value copy = outer;
    copy.asArrayMutable()[0].asArrayMutable()[1] = Value(7);
    EXPECT_EQ(copy.array()[0].array()[1].asInt64(), 7);
    EXPECT_EQ(copy.array()[1].array()[1].asInt64(), 2);
    EXPECT_EQ(outer.array()[0].array()[1].asInt64(), 2);
    EXPECT_EQ(inner.array()[1].asInt64(), 2);
    // The untouched element is still shared, not copied.
    EXPECT_TRUE(copy.array()[1].sharesStorageWith(inner));
}

// None of these reads or constructions may copy storage: an element read with arrayGet, a copy,
// and a value built from a temporary copy all share with their source.
TEST(ValueSharing, ReadingAnElementOrPassingAValueOnSharesInsteadOfCopying) {
    const Value text("a long enough text to need storage of its own");
    const Value holder = arrayOf({text});
    EXPECT_TRUE(holder.arrayGet(0).sharesStorageWith(text));
    const Value assigned = holder;
    EXPECT_TRUE(assigned.sharesStorageWith(holder));
    Value moved = Value(holder);
    EXPECT_TRUE(moved.sharesStorageWith(holder));
}

// An empty text, array or dictionary shares nothing, even with a fresh copy of itself, and reads
// as false and as "". Writes still work on them: arraySet at index 2 pads an empty array to size
// 3, and appendText fills an empty text.
TEST(ValueSharing, EmptyPayloadsHaveNoStorageAndStillBehaveAsTheirKind) {
    const std::vector<Value> empties = {Value(""), arrayOf({}), Value(Value::Dict{})};
    for (const Value& v : empties) {
        SCOPED_TRACE(static_cast<int>(v.getType()));
        EXPECT_FALSE(v.sharesStorageWith(Value(v)));
        EXPECT_FALSE(v.toBool());
        EXPECT_EQ(v.asString(), "");
    }
    Value grown = arrayOf({});
    grown.arraySet(2, Value(1));
    EXPECT_EQ(grown.arraySize(), 3u);
    Value text("");
    text.appendText("x");
    EXPECT_EQ(text.text(), "x");
}

// a is read before it changes, so element 1 becomes the old [1, 2]. The outer size stays 2, and
// that element holds 2 at index 1.
TEST(ValueSharing, AnArraySetIntoItselfKeepsItsOldContentsAsTheElement) {
    Value a = arrayOf({Value(1), Value(2)});
    a.arraySet(1, a);
    ASSERT_EQ(a.arraySize(), 2u);
    ASSERT_TRUE(a.array()[1].isArray());
    EXPECT_EQ(a.array()[1].arraySize(), 2u);
    EXPECT_EQ(a.array()[1].array()[1].asInt64(), 2);
}

}  // namespace
