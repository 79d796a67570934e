/*
 * Tests expression evaluation through the VmTest fixture and directly on a VM. It covers literals
 * and operators, bare names that call functions, request references, loop values, foreach, switch
 * and case, delimiter builtins, assignment logging, and internal operator call nodes. It also
 * checks that evaluation outside any call is not timed.
 */
#include <gtest/gtest.h>

#include "builtins/registry.h"
#include "vm_test_support.h"

using namespace vm_test;

// Unary minus keeps the low 32 bits, so -4294967297 gives -1. Hex literals above 0x7FFFFFFF and
// decimals above INT64_MAX read as 0. Two texts compare as text, so "2" < "10" is false, while
// text against a number compares numerically. % by zero gives 0. _in_ tests substring or list
// membership, and the empty text is in any text.
TEST_F(VmTest, OperatorsAndLiterals) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"1 + 2 * 3", "i:7"},
        {"\"a\" + 1", "s:a1"},
        {"7 / 2", "i:3"},
        {"7 % 0", "i:0"},
        {"1 == 1.0", "i:1"},
        {"\"1\" == 1", "i:1"},
        {"2 < 10", "i:1"},
        {"\"2\" < \"10\"", "i:0"},
        {"3 <= 3", "i:1"},
        {"2 >= 3", "i:0"},
        {"1 != 2", "i:1"},
        {"0 && 1", "i:0"},
        {"0 || 2", "i:1"},
        {"6 & 3", "i:2"},
        {"4294967302 & 7", "i:6"},
        {"!0", "i:1"},
        {"!\"\"", "i:1"},
        {"!\"0\"", "i:0"},
        {"-2.5", "r:-2.5"},
        {"-5", "i:-5"},
        {"-4294967297", "i:-1"},
        {"-2147483648", "i:-2147483648"},
        {"\"b\" _in_ \"abc\"", "i:1"},
        {"\"\" _in_ \"x\"", "i:1"},
        {"\"z\" _in_ \"abc\"", "i:0"},
        {"2 _in_ (\"1\", \"2\")", "i:1"},
        {"3 _in_ (1, 2)", "i:0"},
        {"\"a\" ! _in_ \"abc\"", "i:0"},
        {"0xFF", "i:255"},
        {"0x7FFFFFFF", "i:2147483647"},
        {"0x80000000", "i:0"},
        {"1.50", "r:1.5"},
        {"12", "i:12"},
        {"9223372036854775807", "i:9223372036854775807"},
        {"9223372036854775808", "i:0"},
        {"1 ? \"yes\" : \"no\"", "s:yes"},
        {"(1, (2, 3))", "[i:1,[i:2,i:3]]"},
        {"{ \"a\" -- \"b\" }", "[s:a,s:b]"},
    };
    for (const auto& [expression, expected] : cases) {
        EXPECT_EQ(describe(eval(expression)), expected) << expression;
    }
}

// Operators outside the tables give void. Unary & on a plain value yields that value.
TEST(Operators, UnknownOperatorsGiveVoid) {
    VM vm{&registerAllBuiltins};
    EXPECT_TRUE(vm.evaluateBinaryOp("^", Value(1), Value(2)).isVoid());
    EXPECT_TRUE(vm.evaluateUnaryOp("~", Value(1)).isVoid());
    EXPECT_EQ(describe(vm.evaluateUnaryOp("&", Value("x"))), "s:x");
}

// && and || run both operands even when the left one decides, so f runs in all three terms and
// calls ends at 3. The sum is 0 + 1 + 0, which gives r = 1. The conditional runs only the branch
// it picks.
TEST_F(VmTest, LogicalOperatorsEvaluateBothSidesButTheConditionalOnlyOne) {
    load(R"dic(
        f { calls = calls + 1; 0 }
        both { calls = 0; r = (1 == 1 && f()) + (1 || f()) + (0 && f()); calls + ":" + r }
        lazy { calls = 0; x = 1 ? "t" : f(); y = 0 ? f() : "e"; calls + x + y }
    )dic");
    EXPECT_EQ(describe(call("both")), "s:3:1");
    EXPECT_EQ(describe(call("lazy")), "s:0te");
}

// A bare name with no variable calls the function of that name, and an index on it indexes that
// call's result. A variable of that name, even an empty one, shadows the function. Once the
// function is undefined, the call logs one warning and gives void.
TEST_F(VmTest, UnsetVariablesNamingFunctionsAreCalls) {
    load(R"dic(
        greeting { "hello" }
        list : array { "a"; "b" }
        useName { greeting }
        useElement { list[1] }
        shadowed { greeting = ""; greeting }
        unknown { nothing }
    )dic");
    EXPECT_EQ(describe(call("useName")), "s:hello");
    EXPECT_EQ(describe(call("useElement")), "s:b");
    EXPECT_EQ(describe(call("unknown")), "v");
    EXPECT_EQ(describe(call("shadowed")), "s:");
    vm.undefFunction("list");
    std::string log;
    EXPECT_TRUE(callLogged("useElement", log).isVoid());
    EXPECT_EQ(countLines(log, "[VM::execute] WARNING: Function disabled: \"list\", returning void"),
              1u);
}

// reference[n] reads the list given to setReferences. An index past that list gives void, and a
// variable named reference hides the list.
TEST_F(VmTest, RequestReferencesAreReadAsReference) {
    vm.setReferences({"first", "second"});
    load(R"dic(
        r0 { reference[0] }
        r1 { reference[1] }
        r2 { reference[2] }
        shadow { reference = ("mine",); reference[0] }
    )dic");
    EXPECT_EQ(describe(call("r0")), "s:first");
    EXPECT_EQ(describe(call("r1")), "s:second");
    EXPECT_EQ(describe(call("r2")), "v");
    EXPECT_EQ(describe(call("shadow")), "s:mine");
}

// For counting, the run for _i == 2 is cut by continue and the run for 4 by break. The last
// completed run is therefore the one for 3, which gives "13". A loop whose body never completes
// gives void.
TEST_F(VmTest, LoopsGiveTheValueOfTheLastCompletedBodyRun) {
    load(R"dic(
        counting {
            _i = 0
            _s = ""
            while _i < 5 {
                _i++
                if _i == 2 { continue }
                if _i == 4 { break }
                _s += _i
                _s
            }
        }
        forLoop {
            _out = ""
            for _i = 0; _i < 4; _i++ { _out += _i; _out }
        }
        never { while 0 { "x" } }
    )dic");
    EXPECT_EQ(describe(call("counting")), "s:13");
    EXPECT_EQ(describe(call("forLoop")), "s:0123");
    EXPECT_EQ(describe(call("never")), "v");
}

// foreach splits by a variable's own delimiter only when iterating that variable; list + "" is a
// new value, split by the default comma. With two names, the first receives the index. The loop
// iterates the value as it was at the start, so appending to _a does not add runs. Empty text and
// a scalar give no runs.
TEST_F(VmTest, ForeachOverStringsArraysAndDictionaries) {
    load(R"dic(
        named {
            list = "a,,b"
            _out = ""
            foreach list; _v { _out += "[" + _v + "]" }
            _out
        }
        ownDelimiter {
            list = "a|b,c"
            SETDELIM(list, "|")
            _out = ""
            foreach list; _v { _out += "[" + _v + "]" }
            foreach list + ""; _v { _out += "(" + _v + ")" }
            _out
        }
        keys {
            _out = ""
            foreach ("x", "y"); _k, _v { _out += _k + "=" + _v + ";" }
            _out
        }
        snapshot {
            _a = (1, 2)
            _n = 0
            foreach _a; _v { _a ,= 9; _n++ }
            _n
        }
        empty { _n = 0; foreach ""; _v { _n++ }; foreach 5; _v { _n++ }; _n }
    )dic");
    EXPECT_EQ(describe(call("named")), "s:[a][][b]");
    EXPECT_EQ(describe(call("ownDelimiter")), "s:[a][b,c](a|b)(c)");
    EXPECT_EQ(describe(call("keys")), "s:0=x;1=y;");
    EXPECT_EQ(describe(call("snapshot")), "i:2");
    EXPECT_EQ(describe(call("empty")), "i:0");
}

// Keys are visited in byte order, so uppercase B comes before lowercase a.
TEST(Foreach, DictionaryKeysInByteOrder) {
    VM vm{&registerAllBuiltins};
    vm.globals["d"] = Value(Value::Dict{{"b", Value(2)}, {"B", Value(1)}, {"a", Value(3)}});
    loadDictionary(vm, R"dic(
        f { _out = ""; foreach d; _k, _v { _out += _k + _v } ; _out }
    )dic");
    EXPECT_EQ(vm.execute("f", {}).asString(), "B1a3b2");
}

// switch picks the statement at the given index and gives void when the index is out of range.
// case compares each when item by value, so "1" matches 1, and 1-3 evaluates to -2. Without a
// match or an others branch, case gives void.
TEST_F(VmTest, SwitchAndCase) {
    load(R"dic(
        sw { switch _argv[0] { "zero"; "one" } }
        cs {
            case _argv[0] {
                when 1, 2 { "small" }
                when 1-3 { "minus two" }
                others { "other" }
            }
        }
        noOthers { case 5 { when 1 { "one" } } }
    )dic");
    EXPECT_EQ(describe(call("sw", {Value(1)})), "s:one");
    EXPECT_EQ(describe(call("sw", {Value(2)})), "v");
    EXPECT_EQ(describe(call("sw", {Value(-1)})), "v");
    EXPECT_EQ(describe(call("cs", {Value("1")})), "s:small");
    EXPECT_EQ(describe(call("cs", {Value(-2)})), "s:minus two");
    EXPECT_EQ(describe(call("cs", {Value(3)})), "s:other");
    EXPECT_EQ(describe(call("noOthers")), "v");
}

// SETDELIM with an empty delimiter keeps the earlier one, so v stays split by "|". GETDELIM on a
// literal gives empty text. A local's delimiter ends with the function, so after sees the default
// comma.
TEST_F(VmTest, DelimiterCallsServedByTheInterpreter) {
    load(R"dic(
        f {
            v = "a|b|c"
            SETDELIM(v, "|")
            SETDELIM(v, "")
            GETDELIM(v) + ARRAYSIZE(v) + v[1] + GETDELIM("v")
        }
        local {
            _v = "x:y"
            SETDELIM(_v, ":")
            GETDELIM(_v) + ARRAYSIZE(_v) + _v[1]
        }
        after { GETDELIM(_v) }
    )dic");
    EXPECT_EQ(describe(call("f")), "s:|3b");
    EXPECT_EQ(describe(call("local")), "s::2y");
    EXPECT_EQ(describe(call("after")), "s:,");
    EXPECT_EQ(vm.delimiters["v"], "|");
}

// Assigning SHIORI3FW.Status logs one line with the value quoted and cut to its first 50
// characters. The assignment to other logs nothing.
TEST_F(VmTest, AssignmentsToFrameworkVariablesAreLogged) {
    load(R"dic(
        f { SHIORI3FW.Status = "0123456789012345678901234567890123456789012345678901234567890"; other = 1 }
    )dic");
    std::string log;
    callLogged("f", log);
    EXPECT_EQ(countLines(log,
                         "[VM::assign] SHIORI3FW.Status = "
                         "\"01234567890123456789012345678901234567890123456789\""),
              1u);
    EXPECT_EQ(countContaining(log, "[VM::assign]"), 1u);
}

// Internal call nodes act on the variable node they receive: x goes from 1 to 2 and back to 1, and
// __postdec__ yields the old 1 and leaves 0. On a literal, __preinc__ yields the literal
// unchanged.
TEST(InternalOperators, PrefixFormsAndMisfitArgumentCounts) {
    VM vm{&registerAllBuiltins};
    const auto variable = [](const char* name) {
        return std::make_shared<AST::VariableNode>(name);
    };
    const auto number = [](const char* text) {
        return std::make_shared<AST::LiteralNode>(text, false);
    };
    const auto callOf = [](const char* name, AST::NodeList args) {
        return std::make_shared<AST::CallNode>(name, std::move(args));
    };
    vm.globals["x"] = Value(1);
    EXPECT_EQ(describe(vm.executeNode(callOf("__preinc__", {variable("x")}))), "i:2");
    EXPECT_EQ(describe(vm.executeNode(callOf("__predec__", {variable("x")}))), "i:1");
    EXPECT_EQ(describe(vm.executeNode(callOf("__postdec__", {variable("x")}))), "i:1");
    EXPECT_EQ(describe(vm.globals["x"]), "i:0");
    EXPECT_EQ(describe(vm.executeNode(callOf("__preinc__", {number("5")}))), "i:5");
    // Rows that give void outright, evaluating nothing.
    EXPECT_TRUE(vm.executeNode(callOf("__index__", {variable("x")})).isVoid());
    EXPECT_TRUE(vm.executeNode(callOf("__range__", {variable("x"), number("1")})).isVoid());
    EXPECT_TRUE(
        vm.executeNode(callOf("__array_concat_assign__", {number("1"), number("2")})).isVoid());
    // Rows whose condition fails fall through to an ordinary call.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(vm.executeNode(callOf("__assign__", {variable("x")})).isVoid());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countLines(
                  log, "[VM::execute] WARNING: Function not found: \"__assign__\", returning void"),
              1u);
    // The fallback call leaves x at 0.
    EXPECT_EQ(describe(vm.globals["x"]), "i:0");
}

// Outside any call, executeNode skips the time limit, so nothing is written to stderr even though
// executionStart is five hours before the clock's time.
TEST(TopLevelEvaluation, NodesOutsideAnyCallAreNotTimed) {
    VM vm{&registerAllBuiltins};
    ManualClock clock;
    clock.install(vm);
    vm.executionStart = clock.now - std::chrono::hours(5);
    testing::internal::CaptureStderr();
    EXPECT_EQ(describe(vm.executeNode(std::make_shared<AST::LiteralNode>("5", false))), "i:5");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
