// The registrar a VM is made with: run once, as the last step of
// construction; without one the table stays empty.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/builtin_registrar.h"
#include "vm/vm.h"

namespace {

// What the registrar saw of the VM it was handed, and how often it ran.
struct Seen {
    int runs = 0;
    int32_t functionDepthLimit = 0;
    int32_t lastSelectIndex = 0;
    size_t frames = 99;
};
Seen seen;

void recordingRegistrar(VM& vm) {
    ++seen.runs;
    seen.functionDepthLimit = vm.functionDepthLimit;
    seen.lastSelectIndex = vm.lastSelectIndex;
    seen.frames = vm.localFrames.size();
    vm.builtins["ECHO"] = [](const std::vector<Value>& args) {
        return args.empty() ? Value() : args[0];
    };
}

TEST(BuiltinRegistrar, RunsOnceOnTheFinishedFieldsAndFillsTheTable) {
    seen = Seen{};
    VM vm{&recordingRegistrar};
    EXPECT_EQ(seen.runs, 1);
    EXPECT_EQ(seen.functionDepthLimit, VM::kDefaultFunctionDepthLimit);
    EXPECT_EQ(seen.lastSelectIndex, -1);
    EXPECT_EQ(seen.frames, 0u);
    EXPECT_EQ(vm.builtinNames(), std::vector<std::string>{"ECHO"});
    std::vector<Value> args{Value("x")};
    EXPECT_EQ(vm.callBuiltin("ECHO", args).asString(), "x");
}

TEST(BuiltinRegistrar, WithoutOneTheTableIsEmpty) {
    VM vm{nullptr};
    EXPECT_TRUE(vm.builtinNames().empty());
    std::vector<Value> args{Value("abc")};
    EXPECT_TRUE(vm.callBuiltin("STRLEN", args).isVoid());
}

}  // namespace
