/*
 * Tests how break, continue and return raised by text run through EVAL leave that text. At the
 * outermost call they are absorbed; inside a function, break and continue reach the loop around
 * the EVAL call. The evaluated text shares the caller's local scope. The fixture installs an EVAL
 * builtin before each test.
 */
#include <gtest/gtest.h>

#include "vm_test_support.h"

using namespace vm_test;

namespace {

class EscapeTest : public VmTest {
protected:
    void SetUp() override { installEvalStandIn(vm); }
};

}  // namespace

TEST_F(EscapeTest, OutermostBuiltinSwallowsBreakAndContinue) {
    EXPECT_TRUE(call("EVAL", {Value("break")}).isVoid());
    EXPECT_TRUE(call("EVAL", {Value("\"a\"; continue")}).isVoid());
    EXPECT_EQ(vm.callDepth, 0);
    // A return inside the evaluated text still hands its value back to the caller.
    EXPECT_EQ(describe(call("EVAL", {Value("return 5")})), "i:5");
}

TEST_F(EscapeTest, BreakAndContinueFromEvalReachTheEnclosingLoop) {
    load(R"dic(
        brk {
            _i = 0
            while _i < 10 { _i++; EVAL("break") }
            _i
        }
        cont {
            _n = 0
            for _i = 0; _i < 5; _i++ { EVAL("continue"); _n = 99 }
            _n + "/" + _i
        }
        fromCondition {
            for _i = 0; EVAL("break"); _i++ { }
            "after"
        }
        noLoop { "a"; EVAL("break"); "b" }
    )dic");
    // The break ends the while loop during its first run, after _i has been incremented once, so
    // _i is 1.
    EXPECT_EQ(describe(call("brk")), "i:1");
    // continue skips _n = 99 on every run, so _n stays 0 while _i still counts up to 5.
    EXPECT_EQ(describe(call("cont")), "s:0/5");
    EXPECT_EQ(describe(call("fromCondition")),
              "v");  // the loop does not catch its condition's break
    EXPECT_EQ(describe(call("noLoop")), "v");
    EXPECT_EQ(vm.callDepth, 0);
    EXPECT_TRUE(vm.localFrames.empty());
}

TEST_F(EscapeTest, EvalRunsInTheCallersScope) {
    load(R"dic(
        f { EVAL("_a = 7"); _a }
    )dic");
    EXPECT_EQ(describe(call("f")), "i:7");
    // _a is written to the caller's local frame, not to globals.
    EXPECT_EQ(vm.globals.count("_a"), 0u);
}
