/*
 * Tests of the VM's variable storage. Names that start with an underscore go to the innermost
 * local frame while one is pushed, and to globals when none is. Delimiters follow the same rule,
 * references turn into string values, and a dictionary call's locals are gone once it returns.
 * Where no function is called, the tests push and pop vm.localFrames directly.
 */
#include <gtest/gtest.h>

#include "builtins/registry.h"
#include "vm_test_support.h"

using namespace vm_test;

TEST(Variables, UnderscoreNamesAreLocalOnlyInsideAFrame) {
    VM vm{&registerAllBuiltins};
    vm.setVariable("_x", Value(1));
    EXPECT_EQ(vm.globals.count("_x"), 1u);
    // With a frame pushed, "_x" resolves to that frame, so the global "_x" keeps its 1. The plain
    // name "g" still goes to globals.
    vm.localFrames.emplace_back();
    vm.setVariable("_x", Value(2));
    vm.setVariable("g", Value(3));
    EXPECT_EQ(vm.getVariable("_x").integer(), 2);
    EXPECT_EQ(vm.globals["_x"].integer(), 1);
    EXPECT_EQ(vm.globals["g"].integer(), 3);
    vm.localFrames.pop_back();
    EXPECT_EQ(vm.getVariable("_x").integer(), 1);
    EXPECT_TRUE(vm.getVariable("missing").isVoid());
}

TEST(Variables, LocalDelimiterVanishesWithItsFrameGlobalOneStays) {
    VM vm{&registerAllBuiltins};
    // A name never given a delimiter reports ",".
    EXPECT_EQ(vm.variableDelimiter("list"), ",");
    vm.setVariableDelimiter("list", "|");
    vm.localFrames.emplace_back();
    vm.setVariableDelimiter("_list", ":");
    EXPECT_EQ(vm.variableDelimiter("_list"), ":");
    EXPECT_EQ(vm.variableDelimiter("list"), "|");
    EXPECT_TRUE(vm.getVariable("_list").isVoid());  // the key is not a variable name
    vm.localFrames.pop_back();
    EXPECT_EQ(vm.variableDelimiter("list"), "|");
    vm.localFrames.emplace_back();
    // A fresh frame does not inherit the popped frame's ":", so "_list" falls back to ",".
    EXPECT_EQ(vm.variableDelimiter("_list"), ",");
    vm.localFrames.pop_back();
    EXPECT_EQ(vm.variableDelimiter("_list"), ",");  // at the top level: a global name
}

TEST(Variables, ReferencesBecomeStrings) {
    VM vm{&registerAllBuiltins};
    // The empty middle reference stays an element, an empty string, which describes as "s:".
    vm.setReferences({"a", "", "c"});
    ASSERT_EQ(vm.references.size(), 3u);
    EXPECT_EQ(describe(Value(vm.references)), "[s:a,s:,s:c]");
}

TEST_F(VmTest, LocalVariablesBelongToTheirCall) {
    load(R"dic(
        inner { _x = "inner"; _x }
        outer { _x = "outer"; void inner(); _x }
        setter { _tmp = 5; g = 1 }
    )dic");
    // inner sets its own "_x", so outer's "_x" still reads "outer" after the call.
    EXPECT_EQ(describe(call("outer")), "s:outer");
    call("setter");
    EXPECT_EQ(vm.globals.count("_tmp"), 0u);
    EXPECT_EQ(vm.globals["g"].integer(), 1);
    // Both calls popped every frame they pushed.
    EXPECT_TRUE(vm.localFrames.empty());
}
