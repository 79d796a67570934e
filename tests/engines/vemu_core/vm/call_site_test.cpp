// A call node remembers what its name resolved to; every change of the
// function or built-in table must be seen by the next call through it, and
// a call in progress must keep the declarations it started with.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "builtins/registry.h"
#include "vm_test_support.h"

using namespace vm_test;

namespace {

class CallSiteTest : public VmTest {
protected:
    // One caller whose single call node is used again for every call.
    void SetUp() override {
        load(R"dic(
            caller { "[" + target() + "]" }
            target { "first" }
        )dic",
             "dic/first.dic");
    }
};

TEST_F(CallSiteTest, AnUnloadedAndReloadedFunctionIsFoundAgain) {
    EXPECT_EQ(call("caller").asString(), "[first]");
    vm.unloadSource(vm.findSource("first.dic"));
    load("caller { \"[\" + target() + \"]\" }\n", "dic/caller.dic");
    std::string log;
    EXPECT_EQ(callLogged("caller", log).asString(), "[]");
    EXPECT_NE(log.find("[VM::execute] WARNING: Function not found: \"target\", returning void"),
              std::string::npos);
    load("target { \"second\" }", "dic/second.dic");
    EXPECT_EQ(call("caller").asString(), "[second]");
}

TEST_F(CallSiteTest, AnUndefinedFunctionIsDisabledAtTheNextCall) {
    EXPECT_EQ(call("caller").asString(), "[first]");
    ASSERT_TRUE(vm.undefFunction("target"));
    std::string log;
    EXPECT_EQ(callLogged("caller", log).asString(), "[]");
    EXPECT_NE(log.find("[VM::execute] WARNING: Function disabled: \"target\", returning void"),
              std::string::npos);
}

TEST_F(CallSiteTest, AnAddedDeclarationAndANewBuiltinAreSeen) {
    EXPECT_EQ(call("caller").asString(), "[first]");
    load("target { \"more\" }", "dic/more.dic");
    EXPECT_EQ(call("caller").asString(), "[firstmore]");
    vm.builtins["target"] = [](const std::vector<Value>&) { return Value("built-in"); };
    EXPECT_EQ(call("caller").asString(), "[built-in]");
    vm.builtins.erase("target");
    EXPECT_EQ(call("caller").asString(), "[firstmore]");
}

TEST_F(CallSiteTest, ATableChangedDuringACallTakesEffectForLaterCalls) {
    // CHANGE, called from inside target, replaces target's declarations and
    // erases the caller while both are running.
    vm.builtins["CHANGE"] = [this](const std::vector<Value>&) {
        vm.funcDeclErase("target");
        vm.funcDeclErase("caller");
        load("target { \"replaced\" }\ncaller { \"<\" + target() + \">\" }", "dic/new.dic");
        return Value("changed ");
    };
    vm.funcDeclErase("target");
    load("target { CHANGE() + \"old body\" }", "dic/changing.dic");
    EXPECT_EQ(call("caller").asString(), "[changed old body]");
    EXPECT_EQ(call("caller").asString(), "<replaced>");
}

TEST(CallSiteRecursion, ASelfCallingFunctionIsReleasedWithItsInterpreter) {
    // The call node inside f resolves to f itself; the cache must not keep
    // f's tree alive after the interpreter is gone (the sanitizer build
    // reports the leak otherwise).
    std::weak_ptr<AST::FunctionNode> tree;
    {
        VM vm{&registerAllBuiltins};
        loadDictionary(vm, "f { if _argv[0] > 0 { f(_argv[0] - 1) } else { \"done\" } }", "dic/f.dic");
        EXPECT_EQ(vm.execute("f", {Value(3)}).asString(), "done");
        tree = std::as_const(vm.functions).at("f").front().node;
    }
    EXPECT_TRUE(tree.expired());
}

}  // namespace
