#include <gtest/gtest.h>

#include <stdexcept>

#include "vm_test_support.h"

using namespace vm_test;

namespace {

const char* const kTimeout =
    "[VM::executeNode] ERROR: Execution timeout (120000ms) exceeded. Aborting...";

class TimeLimitTest : public VmTest {
protected:
    ManualClock clock;
    int ticks = 0;

    void SetUp() override {
        clock.install(vm);
        // TICK(ms) moves the clock; a runaway loop fails the test instead of hanging.
        vm.builtins["TICK"] = [this](const std::vector<Value>& args) {
            if (++ticks > 10000) throw std::runtime_error("runaway loop");
            clock.advanceMs(args.empty() ? 0 : args[0].asInt64());
            return Value();
        };
    }
};

}  // namespace

TEST_F(TimeLimitTest, NodesAfterTheLimitGiveVoidAndLog) {
    load(R"dic(
        f {
            TICK(120001)
            "after"
        }
        edge {
            TICK(120000)
            "still in time"
        }
    )dic");
    std::string log;
    EXPECT_TRUE(callLogged("f", log).isVoid());
    EXPECT_EQ(countLines(log, kTimeout), 1u);
    EXPECT_EQ(describe(callLogged("edge", log)), "s:still in time");
    EXPECT_EQ(countLines(log, kTimeout), 0u);
}

TEST_F(TimeLimitTest, EveryRunStartsItsOwnClock) {
    load(R"dic(
        slow { TICK(100000); "done" }
    )dic");
    EXPECT_EQ(describe(call("slow")), "s:done");
    EXPECT_EQ(describe(call("slow")), "s:done");
}

TEST_F(TimeLimitTest, AnOutermostBuiltinIsMeasuredFromItsOwnStart) {
    installEvalStandIn(vm);
    std::string log;
    EXPECT_EQ(describe(callLogged("EVAL", log, {Value("1 + 2")})), "i:3");
    EXPECT_EQ(countLines(log, kTimeout), 0u);
    // Hours after an earlier user-function run, a built-in run is still fresh.
    load("f { 1 }");
    call("f");
    clock.advanceMs(10LL * 3600 * 1000);
    EXPECT_EQ(describe(callLogged("EVAL", log, {Value("TICK(60000); 4")})), "i:4");
    EXPECT_EQ(countLines(log, kTimeout), 0u);
}

TEST_F(TimeLimitTest, ALoopWithoutConditionEndsOnceTheTimeIsOver) {
    // for ;; { TICK(1000) } -- built by hand: every node of the body gives
    // void after the limit, so nothing inside would ever break the loop.
    AST::NodeList tickArgs{std::make_shared<AST::LiteralNode>("1000", false)};
    AST::NodeList body{std::make_shared<AST::CallNode>("TICK", tickArgs)};
    auto loop = std::make_shared<AST::ForNode>(nullptr, nullptr, nullptr, body);
    vm.registerFunction("spin", std::make_shared<AST::FunctionNode>("spin", AST::NodeList{loop}));
    std::string log;
    EXPECT_TRUE(callLogged("spin", log).isVoid());
    EXPECT_EQ(ticks, 121);
    EXPECT_EQ(countLines(log, kTimeout), 1u);
}

TEST_F(TimeLimitTest, WhileAndForeachLoopsEndToo) {
    load(R"dic(
        w { while 1 { TICK(1000) } }
        fe { foreach (1, 2, 3, 4, 5, 6, 7, 8, 9, 10); _v { TICK(60000) } }
    )dic");
    std::string log;
    callLogged("w", log);
    EXPECT_EQ(ticks, 121);
    EXPECT_EQ(countLines(log, kTimeout), 1u);
    ticks = 0;
    callLogged("fe", log);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(countLines(log, kTimeout), 1u);
}

// A doubling recursion: every leaf moves the clock by 200 ms, so the limit
// passes after 600 of its 1024 leaves. What was built before the limit must
// not be merged or joined on the way out, whatever form collects it.
TEST_F(TimeLimitTest, ResultsBuiltBeforeTheLimitAreNotMergedAfterIt) {
    load(R"dic(
        leaf {
            TICK(200)
            "x"
        }
        down {
            _n = _argv[0] - 1
            if _n < 0 {
                leaf()
            }
            elseif form == "collect" {
                collect(_n)
            }
            elseif form == "chain" {
                chain(_n)
            }
            elseif form == "overloaded" {
                overloaded(_n)
            }
            else {
                sections(_n)
            }
        }
        collect : array {
            down(_argv[0])
            down(_argv[0])
        }
        chain : sequential {
            down(_argv[0])
            down(_argv[0])
        }
        overloaded : array {
            down(_argv[0])
        }
        overloaded {
            down(_argv[0])
        }
        sections {
            down(_argv[0])
            --
            down(_argv[0])
        }
    )dic");
    vm.setMaxFunctionDepth(100);
    for (const char* name : {"collect", "chain", "overloaded", "sections"}) {
        SCOPED_TRACE(name);
        vm.setVariable("form", Value(name));
        ticks = 0;
        std::string log;
        const Value result = callLogged(name, log, {Value(int64_t{10})});
        EXPECT_EQ(ticks, 601);
        EXPECT_GE(countLines(log, kTimeout), 1u);
        const std::string form = describe(result);
        EXPECT_TRUE(form == "v" || form == "[]" || form == "s:") << form.substr(0, 80);
    }
}

// An append whose right side runs past the limit still ends as the value
// read before it ran joined with what the right side gave (void, once the
// limit is over); the statements after it then give void.
TEST_F(TimeLimitTest, AnAppendWhoseRightSideRunsOutOfTimeKeepsTheValueRead) {
    load(R"dic(
        slow {
            TICK(120001)
            "late"
        }
        text { s = "a"; s += slow(); after = 1 }
        sum { s = "a"; s = s + slow(); after = 1 }
        array { a = (1, 2); a ,= slow(); after = 1 }
        element { e = ("a", 0); e[0] = e[0] + slow(); after = 1 }
    )dic");
    const std::vector<std::pair<const char*, std::pair<const char*, const char*>>> cases = {
        {"text", {"s", "s:a"}},
        {"sum", {"s", "s:a"}},
        {"array", {"a", "[i:1,i:2,v]"}},
        {"element", {"e", "[s:a,i:0]"}},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        vm.globals.clear();
        std::string log;
        EXPECT_TRUE(callLogged(name, log).isVoid());
        EXPECT_EQ(describe(vm.globals[expected.first]), expected.second);
        EXPECT_EQ(vm.globals.count("after"), 0u);
        EXPECT_GE(countLines(log, kTimeout), 1u);
    }
}
