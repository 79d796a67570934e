// Array storage is handed back to a per-thread pool when the last owner goes
// and reused by later arrays: a reused box must start empty, be owned once,
// and copy on write like any other.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "syntax/value.h"

namespace {

void makeAndDropNestedArrays() {
    std::vector<Value> kept;
    for (int i = 0; i < 200; ++i) {
        kept.emplace_back(Value::Array{Value(i), Value(Value::Array{Value("inner"), Value(i)})});
    }
    // Outer boxes return to the pool while their nested boxes are released.
    kept.clear();
}

TEST(ValueStorage, ReusedArrayStorageStartsEmptyAndCopiesOnWrite) {
    for (int round = 0; round < 3; ++round) {
        makeAndDropNestedArrays();
        Value fresh(Value::Array{});
        Value::Array& elements = fresh.asArrayMutable();
        EXPECT_TRUE(elements.empty());
        elements.push_back(Value(1));
        Value copy = fresh;
        EXPECT_TRUE(copy.sharesStorageWith(fresh));
        copy.asArrayMutable().push_back(Value(2));
        EXPECT_FALSE(copy.sharesStorageWith(fresh));
        EXPECT_EQ(fresh.array().size(), 1u);
        EXPECT_EQ(copy.array().size(), 2u);
        const Value built(Value::Array{Value("a"), Value("b")});
        EXPECT_EQ(built.array().size(), 2u);
        EXPECT_EQ(built.array()[1].text(), "b");
    }
}

TEST(ValueStorage, ArraysMayMoveBetweenThreads) {
    Value madeHere(Value::Array{Value(1), Value(2)});
    Value madeThere;
    std::thread worker([&] {
        makeAndDropNestedArrays();
        madeThere = Value(Value::Array{Value(3)});
        // Dropped in the worker: its box joins the worker's pool, which
        // goes when the worker ends.
        madeHere = Value();
    });
    worker.join();
    ASSERT_EQ(madeThere.array().size(), 1u);
    EXPECT_EQ(madeThere.array()[0].integer(), 3);
    madeThere = Value();  // dropped here, made there
    makeAndDropNestedArrays();
}

}  // namespace
