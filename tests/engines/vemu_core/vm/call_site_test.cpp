// A call node remembers what its name resolved to; every change of the
// function or built-in table must be seen by the next call through it, and
// a call in progress must keep the declarations it started with.
#include <gtest/gtest.h>

#include <algorithm>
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

// A function replaced while calls of it run: REDEFINE(text) registers the
// text's functions as a dictionary loaded at run time does, and LIVE()
// counts the trees of f (the first one and each registered since) that
// still exist.
class ReplacedWhileRunningTest : public VmTest {
protected:
    void SetUp() override {
        vm.builtins["REDEFINE"] = [this](const std::vector<Value>& args) {
            load(args.at(0).asString(), "__runtime__");
            remember();
            return Value();
        };
        vm.builtins["LIVE"] = [this](const std::vector<Value>&) { return Value(live()); };
    }
    void loadF(const std::string& text) {
        load(text);
        remember();
    }
    void remember() { trees_.push_back(vm.functions.at("f").front().node); }
    int64_t live() const {
        return std::count_if(trees_.begin(), trees_.end(),
                             [](const auto& tree) { return !tree.expired(); });
    }

private:
    std::vector<std::weak_ptr<AST::FunctionNode>> trees_;
};

TEST_F(ReplacedWhileRunningTest, AFunctionThatReplacesItselfRunsItsOldBodyToTheEnd) {
    // The call of f after the replacement runs the new body and makes the
    // call site resolve anew; the old body, still running, must stay.
    loadF(R"dic(f {
        _before = "old"
        REDEFINE('f : nonoverload { "new(" + _argv[0] + ")" }')
        _inner = f("inner")
        _live = LIVE()
        for _i = 0; _i < 3; _i++ { _before += "." }
        _before + " " + _inner + " " + _live
    })dic");
    EXPECT_EQ(call("f").asString(), "old... new(inner) 2");
    EXPECT_EQ(live(), 1);  // the old tree went when its call ended
    EXPECT_EQ(call("f", {Value("x")}).asString(), "new(x)");
}

TEST_F(ReplacedWhileRunningTest, AFunctionReplacedFromANestedCallFinishes) {
    loadF(R"dic(f { "f:" + g() + ":" + h() + ":" + LIVE() + ":end" }
        g {
            REDEFINE('f : nonoverload { "new f" }')
            "g"
        }
        h { "h" }
    )dic");
    EXPECT_EQ(call("f").asString(), "f:g:h:2:end");
    EXPECT_EQ(live(), 1);
    EXPECT_EQ(call("f").asString(), "new f");
}

TEST_F(ReplacedWhileRunningTest, AReplacementThatNoCallRunsAnyMoreIsFreedAtOnce) {
    // f is replaced twice in one call: the second body, which ran and
    // returned in between, is gone before f's first body ends.
    loadF(R"dic(f : nonoverload {
        REDEFINE('f : nonoverload { "second" }')
        _x = f()
        _a = LIVE()
        REDEFINE('f : nonoverload { "third" }')
        _y = f()
        _b = LIVE()
        "first " + _x + " " + _y + " " + _a + _b
    })dic");
    EXPECT_EQ(call("f").asString(), "first second third 22");
    EXPECT_EQ(live(), 1);
    EXPECT_EQ(call("f").asString(), "third");
}

TEST_F(ReplacedWhileRunningTest, ABodyRunningAtSeveralDepthsStaysUntilTheOutermostEnds) {
    // The first body hands f to a recursive second one; at the bottom the
    // second is replaced in turn (REDEFINE runs as LIVE's argument) while
    // it still runs at three depths, each of which goes on with it.
    loadF(R"dic(f : nonoverload {
        next = 'f : nonoverload { "third" }'
        REDEFINE('f : nonoverload { if _argv[0] > 0 { "[" + f(_argv[0] - 1) + _argv[0] + "]" } else { "." + LIVE(REDEFINE(next)) } }')
        "<" + f(2) + ">"
    })dic");
    EXPECT_EQ(call("f").asString(), "<[[.31]2]>");
    EXPECT_EQ(live(), 1);
    EXPECT_EQ(call("f").asString(), "third");
}

TEST_F(ReplacedWhileRunningTest, ResolutionsRetiredTogetherAreEachFreedByTheirOwnLastCall) {
    // Six nested calls, each of its own resolution; at the bottom f is
    // replaced, and resolving LIVE then retires all six at once, kept in
    // whatever order the interpreter holds them. They end innermost first,
    // so most are released from the middle of the retired list.
    loadF(R"dic(f { "f" + a() }
        a { "a" + b() }
        b { "b" + c() }
        c { "c" + d() }
        d { "d" + e() }
        e { "e" + LIVE(REDEFINE('f : nonoverload { "new f" }')) }
    )dic");
    EXPECT_EQ(call("f").asString(), "fabcde2");
    EXPECT_EQ(live(), 1);
    EXPECT_EQ(call("a").asString(), "abcde1");
    EXPECT_EQ(call("f").asString(), "new f");
}

// A call node names its target by the VM's address. A VM made where a
// destroyed one stood, with a table of its own that no change ever touched,
// must resolve the name anew, not use what the old VM resolved (freed with
// it; the sanitizer build reports the use otherwise).
TEST(CallSiteOwner, AVmMadeWhereADestroyedOneStoodResolvesAnew) {
    Lexer lexer("f { B() }");
    Parser parser(lexer.tokenize());
    const auto functions = parser.parse();
    ASSERT_EQ(functions.size(), 1u);
    VM::FunctionDecl f;
    f.node = functions.front();  // one tree, so one call node, run in both VMs

    alignas(VM) unsigned char place[sizeof(VM)];
    VM* first = new (place) VM([](VM& vm) {
        vm.builtins["B"] = [](const std::vector<Value>&) { return Value("built-in"); };
    });
    EXPECT_EQ(first->executeFunctionDecl(f).asString(), "built-in");
    first->~VM();

    VM* second = new (place) VM(nullptr);
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    std::string log;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(second->executeFunctionDecl(f).asString().empty());
    log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[VM::execute] WARNING: Function not found: \"B\", returning void"),
              std::string::npos)
        << log;
    second->~VM();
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
        tree = vm.functions.at("f").front().node;
    }
    EXPECT_TRUE(tree.expired());
}

}  // namespace
