// EVAL and the built-ins around it, called on an interpreter the way a
// dictionary calls them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins/registry.h"
#include "builtins/script_text.h"
#include "files_builtin_vm.h"
#include "vm/vm.h"

namespace {

class Evaluation : public ::testing::Test {
protected:
    // Marks the source as "test.dic" first, then registers each parsed function under its own
    // name.
    void load(const std::string& text) {
        vm.beginSource("test.dic");
        for (auto& f : parseScriptText(text))
            vm.registerFunction(f->name, f);
    }
    // Runs EVAL through execute, the same path a dictionary call takes.
    Value eval(const std::string& text) { return vm.execute("EVAL", {Value(text)}); }

    VM vm{&registerAllBuiltins};
};

TEST_F(Evaluation, CodeThatFailsIsReportedOnStandardErrorAndGivesVoid) {
    ::testing::internal::CaptureStderr();
    const Value v = eval("foreach ; x { }");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(v.isVoid());
    EXPECT_NE(err.find("[EVAL] Failed to evaluate: \"foreach ; x { }\" - Expected "),
              std::string::npos)
        << err;
    // The error carries a line number, here 2 for one-line code.
    EXPECT_NE(err.find(" at line 2\n"), std::string::npos) << err;
    // A failed EVAL leaves lastError at 0; the failure shows only on standard error and as the
    // void result.
    EXPECT_EQ(vm.lastError, 0);
}

TEST_F(Evaluation, NumericTextsAreNumbersAndNamesStayNames) {
    load("seven { 7 }\n");
    struct Case {
        const char* text;
        const char* result;
        ValueType type;
    };
    // Hex and leading-zero texts become integers (31 and 7); "seven" is not numeric, so the
    // function of that name is called.
    for (const Case& c : {Case{"5", "5", ValueType::INT}, Case{"1.5", "1.5", ValueType::REAL},
                          Case{"0x1F", "31", ValueType::INT}, Case{"-5", "-5", ValueType::INT},
                          Case{"007", "7", ValueType::INT}, Case{"seven", "7", ValueType::INT}}) {
        const Value v = eval(c.text);
        EXPECT_EQ(v.getType(), c.type) << c.text;
        EXPECT_EQ(v.asString(), c.result) << c.text;
    }
    // A variable comes first, whatever its name.
    vm.setVariable("5", Value("five"));
    EXPECT_EQ(eval("5").asString(), "five");
    // A name that is nothing is called, and the call reports it.
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(eval("nothing_here").isVoid());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Function not found: \"nothing_here\""),
              std::string::npos);
}

TEST_F(Evaluation, RunsInTheCallersScope) {
    // _a set inside EVAL lands in f's local scope, so f returns 8 and no global _a appears.
    load("f {\n EVAL('_a = 7')\n _a + 1\n}\n");
    EXPECT_EQ(vm.execute("f", {}).asInt64(), 8);
    EXPECT_FALSE(vm.hasGlobal("_a"));
    // At the top level a "_" name is global.
    eval("_b = 3");
    EXPECT_TRUE(vm.hasGlobal("_b"));
}

TEST_F(Evaluation, BreakAndContinueGoToTheCallersLoopOrCall) {
    load(
        "loop {\n _n = 0\n while 1 {\n _n = _n + 1\n EVAL('if _n >= 3 { break }')\n }\n _n\n}\n"
        "skip {\n _s = ''\n for _i = 0; _i < 4; _i++ {\n EVAL('if _i == 1 { continue }')\n"
        " _s = _s + _i\n }\n _s\n}\n"
        "bare {\n EVAL('if 1 { break }')\n 'not reached'\n}\n");
    // loop breaks when _n reaches 3; skip drops only _i == 1, giving "023"; bare's break ends the
    // call before 'not reached', so its result is void.
    EXPECT_EQ(vm.execute("loop", {}).asInt64(), 3);
    EXPECT_EQ(vm.execute("skip", {}).asString(), "023");
    EXPECT_TRUE(vm.execute("bare", {}).isVoid());
    // Called directly, with nothing around it, the break ends the call.
    EXPECT_TRUE(eval("if 1 { continue }").isVoid());
    // A call depth of 0 shows that the break unwound every call EVAL had opened.
    EXPECT_EQ(vm.callDepth, 0);
}

TEST_F(Evaluation, EmbeddedExpressionsAreEvaluatedInPlace) {
    load("echo { _argv[0] }\n");
    vm.setVariable("y", Value(int64_t{4}));
    struct Case {
        const char* text;
        const char* result;
    };
    // An unclosed "%(" stays literal, a parenthesis inside a quoted argument does not close the
    // expression, and "%()" or an unknown name adds nothing.
    for (const Case& c :
         {Case{"x=%(1+1)!", "x=2!"}, Case{"%(echo(\")\"))", ")"}, Case{"%(echo(')('))", ")("},
          Case{"a%(b", "a%(b"}, Case{"%(y)%(y)", "44"}, Case{"%((1+2)*y)", "12"}, Case{"%()", ""},
          Case{"100%", "100%"}, Case{"%(nothing)", ""}, Case{"", ""}}) {
        EXPECT_EQ(vm.callBuiltin("E.EvalEmbedValue", {Value(c.text)}).asString(), c.result)
            << c.text;
    }
}

}  // namespace
