// Local frames are flat lists reused from call to call, and variable nodes
// find their locals again by position: a stale position, a reused frame and
// a variable added while another is held must all still give the right
// variable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/local_frame.h"
#include "vm_test_support.h"

using namespace vm_test;

namespace {

TEST(LocalFrame, AddingVariablesKeepsTheOthersInPlace) {
    LocalFrame frame;
    Value* first = &frame["_first"];
    *first = Value("kept");
    // Enough names to pass the point where the frame starts indexing them.
    for (int i = 0; i < 100; ++i)
        frame["_v" + std::to_string(i)] = Value(i);
    EXPECT_EQ(first, &frame["_first"]);
    EXPECT_EQ(first->asString(), "kept");
    EXPECT_EQ(frame.find("_v73")->second.asInt(), 73);
    EXPECT_EQ(frame.size(), 101u);
}

TEST(LocalFrame, PositionHintsAreCheckedAndRemovalMovesNothingElse) {
    LocalFrame frame;
    frame["_a"] = Value(1);
    Value* b = &frame["_b"];
    *b = Value(2);
    frame["_c"] = Value(3);
    uint32_t hint = 0;  // points at _a, not _c
    ASSERT_NE(frame.find("_c", hint), nullptr);
    EXPECT_EQ(frame.find("_c", hint)->asInt(), 3);
    EXPECT_EQ(hint, 2u);
    const uint64_t before = frame.serial();
    EXPECT_EQ(frame.erase("_a"), 1u);
    EXPECT_NE(frame.serial(), before);
    EXPECT_EQ(b, frame.find("_b", hint));
    EXPECT_EQ(frame.find("_a", hint), nullptr);
    uint32_t outOfRange = 1000;
    EXPECT_EQ(frame.find("_c", outOfRange)->asInt(), 3);
}

TEST(LocalFrame, AnEmptiedFrameForgetsEveryVariable) {
    FrameStack frames;
    frames.emplace_back()["_x"] = Value("first call");
    const uint64_t serial = frames.back().serial();
    frames.pop_back();
    LocalFrame& again = frames.emplace_back();
    EXPECT_NE(again.serial(), serial);
    EXPECT_EQ(again.count("_x"), 0u);
    EXPECT_TRUE(again.empty());
}

// Names are compared in pieces by their length; a difference at any byte,
// at every length, must still tell two names apart.
TEST(LocalFrame, NamesDifferingInAnyOneByteAreDifferentVariables) {
    for (size_t length = 1; length <= 20; ++length) {
        const std::string name(length, 'a');
        for (size_t at = 0; at < length; ++at) {
            std::string other = name;
            other[at] = 'b';
            LocalFrame frame;
            frame[name] = Value(1);
            frame[other] = Value(2);
            EXPECT_EQ(frame.size(), 2u) << length << " " << at;
            EXPECT_EQ(frame.find(name)->second.asInt(), 1) << length << " " << at;
            EXPECT_EQ(frame.find(other)->second.asInt(), 2) << length << " " << at;
            EXPECT_EQ(frame.find(name.substr(1)), frame.end()) << length;
        }
    }
}

// A cleared frame keeps the storage of an array of its own for the next
// array added in that entry; every other variable comes back void, and an
// array shared with another value is never emptied under it.
TEST(LocalFrame, ClearedArraysLeaveStorageOnlyForTheNextArray) {
    FrameStack frames;
    LocalFrame& first = frames.emplace_back();
    first.addAbsentArray("_argv") = Value(Value::Array{Value(1), Value(2)});
    first.addAbsent("_list") = Value(Value::Array{Value(3)});
    frames.pop_back();
    LocalFrame& second = frames.emplace_back();
    Value& argv = second.addAbsentArray("_argv");
    ASSERT_TRUE(argv.isArray());
    EXPECT_TRUE(argv.array().empty());
    EXPECT_TRUE(second.addAbsent("_other").isVoid());
    frames.pop_back();

    const Value kept(Value::Array{Value("shared")});
    frames.emplace_back().addAbsentArray("_argv") = kept;
    frames.pop_back();
    EXPECT_FALSE(frames.emplace_back().addAbsentArray("_argv").isArray());
    EXPECT_EQ(kept.array().size(), 1u);
    EXPECT_EQ(kept.array()[0].asString(), "shared");
}

class ReusedFrameTest : public VmTest {};

// The second call at the same depth reuses the first call's frame; nothing
// of the first may show, and the cached places of its nodes must not be
// trusted.
TEST_F(ReusedFrameTest, ALocalOfAnEarlierCallIsGone) {
    load(R"dic(
        remember {
            if _argc > 0 { _x = _argv[0] }
            "[" + _x + "]"
        }
    )dic");
    EXPECT_EQ(call("remember", {Value("once")}).asString(), "[once]");
    EXPECT_EQ(call("remember").asString(), "[]");
    EXPECT_EQ(call("remember", {Value("twice")}).asString(), "[twice]");
}

// A variable created in a nested call and a variable of the caller created
// while the caller holds an element of another must not disturb each other.
TEST_F(ReusedFrameTest, LocalsCreatedInAnyOrderKeepTheirValues) {
    load(R"dic(
        inner { _q = 5; _r = 6; _q + _r }
        outer {
            _a = (1, 2, 3)
            _a[1] = inner() + _a[1]
            _b = _a[1]
            _c = inner()
            _a[0] + _b + _c
        }
        twice { outer() + outer() }
    )dic");
    EXPECT_EQ(call("outer").asInt(), 1 + 13 + 11);
    EXPECT_EQ(call("twice").asInt(), 2 * (1 + 13 + 11));
}

}  // namespace
