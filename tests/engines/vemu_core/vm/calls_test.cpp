/*
 * Tests how the VM runs a call by name through the VmTest fixture. Each test loads dictionary text
 * with load, calls a function with call or callLogged (which also captures the log), and checks
 * the result as a describe string. The areas covered are spreading arguments into _argv, built-ins
 * taking precedence over dictionary functions, the log lines, by-reference write-back, unwinding
 * after an exception, the fncdepth limit with its shiori.OnCallLimit handler, and the cap of 1000
 * nested calls. After each call the tests also check that callDepth, functionDepth and localFrames
 * are back to their resting values.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "vm_test_support.h"

using namespace vm_test;

TEST_F(VmTest, ArrayArgumentsAreSpreadIntoArgv) {
    load(R"dic(
        count { _argc }
        args { _argv }
        caller { count(1, (2, 3), "x", ("y",)) }
    )dic");
    // Each array argument is spread one level: 1 gives one, (2, 3) gives two, "x" gives one and
    // ("y",) gives one, so _argc is 5.
    EXPECT_EQ(describe(call("caller")), "i:5");
    // A call from the host spreads arrays the same way: 1, ("a","b") and a void become four _argv
    // entries.
    EXPECT_EQ(describe(call("args", {Value(1), Value(strings({"a", "b"})), Value()})),
              "[i:1,s:a,s:b,v]");
    EXPECT_EQ(describe(call("count")), "i:0");
}

// PEEK is defined both as a built-in and in the dictionary; the built-in is the one that runs.
TEST_F(VmTest, BuiltinsComeFirstGetArgumentsUnspreadAndSeeTheCallersFrame) {
    std::vector<Value> seen;
    vm.builtins["PEEK"] = [&](const std::vector<Value>& args) {
        // A built-in gets its arguments unspread, so (1, 2) arrives as one array element.
        seen = args;
        return vm.getVariable("_local");
    };
    load(R"dic(
        PEEK { "dictionary" }
        caller { _local = "mine"; PEEK((1, 2), 3) }
    )dic");
    // "mine" shows that the built-in ran, not the dictionary body, and that it read _local from
    // the caller's frame.
    EXPECT_EQ(describe(call("caller")), "s:mine");
    EXPECT_EQ(describe(Value(seen)), "[[i:1,i:2],i:3]");
    EXPECT_EQ(vm.functionDepth, 0);
}

TEST_F(VmTest, MissingDisabledAndUnnamedFunctionsLogAndGiveVoid) {
    load("gone { 1 }");
    vm.undefFunction("gone");
    std::string log;
    EXPECT_TRUE(callLogged("nowhere", log).isVoid());
    EXPECT_EQ(linesOf(log),
              (std::vector<std::string>{
                  "[VM::execute] [depth=1] Looking for function: nowhere",
                  "[VM::execute] WARNING: Function not found: \"nowhere\", returning void"}));
    EXPECT_TRUE(callLogged("gone", log).isVoid());
    EXPECT_EQ(linesOf(log).back(),
              "[VM::execute] WARNING: Function disabled: \"gone\", returning void");
    // An empty name logs only the warning, with no Looking line, and the depth counters are left
    // at 0.
    EXPECT_TRUE(callLogged("", log).isVoid());
    EXPECT_EQ(log, "[VM::execute] WARNING: Empty function name, returning void\n");
    EXPECT_EQ(vm.callDepth, 0);
}

TEST_F(VmTest, CallLogLinesShowDepthTimeAndShortResults) {
    // The manual clock makes every duration 0ms, so the log lines can be compared exactly.
    ManualClock clock;
    clock.install(vm);
    load(R"dic(
        a { b() }
        b { c() }
        c { d() }
        d { "deep" }
        long { "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789xyz" }
    )dic");
    std::string log;
    EXPECT_EQ(callLogged("a", log).asString(), "deep");
    // Looking lines appear only at depths 1 and 2. Completion lines are written innermost first,
    // and the one for d shows no result.
    EXPECT_EQ(linesOf(log),
              (std::vector<std::string>{
                  "[VM::execute] [depth=1] Looking for function: a",
                  "[VM::execute] Found user function: a (1 decl(s)), executing...",
                  "[VM::execute] [depth=2] Looking for function: b",
                  "[VM::execute] Found user function: b (1 decl(s)), executing...",
                  "[VM::execute] Found user function: c (1 decl(s)), executing...",
                  "[VM::execute] Found user function: d (1 decl(s)), executing...",
                  "[VM::execute] Function execution complete: d (took 0ms)",
                  "[VM::execute] Function execution complete: c (took 0ms) => \"deep\"",
                  "[VM::execute] Function execution complete: b (took 0ms) => \"deep\"",
                  "[VM::execute] Function execution complete: a (took 0ms) => \"deep\""}));
    // The returned string is 103 characters long, but the log shows only its first 100 followed by
    // "...".
    callLogged("long", log);
    std::string hundred;
    for (int i = 0; i < 10; ++i)
        hundred += "0123456789";
    EXPECT_EQ(
        linesOf(log).back(),
        "[VM::execute] Function execution complete: long (took 0ms) => \"" + hundred + "...\"");
}

// A built-in is looked for like a user function: at depths 1 and 2 it has
// its line, also when the call comes from the host.
TEST_F(VmTest, BuiltinsCalledNearTheTopHaveTheirLookingLine) {
    ManualClock clock;
    clock.install(vm);
    vm.builtins["PEEK"] = [](const std::vector<Value>&) { return Value("peeked"); };
    load(R"dic(
        caller { PEEK() }
    )dic");
    std::string log;
    EXPECT_EQ(callLogged("caller", log).asString(), "peeked");
    EXPECT_EQ(linesOf(log),
              (std::vector<std::string>{
                  "[VM::execute] [depth=1] Looking for function: caller",
                  "[VM::execute] Found user function: caller (1 decl(s)), executing...",
                  "[VM::execute] [depth=2] Looking for function: PEEK",
                  "[VM::execute] Function execution complete: caller (took 0ms) => \"peeked\""}));
    // When the host calls a built-in directly, only its Looking line is logged, with no found or
    // completion line.
    EXPECT_EQ(callLogged("PEEK", log).asString(), "peeked");
    EXPECT_EQ(log, "[VM::execute] [depth=1] Looking for function: PEEK\n");
}

TEST_F(VmTest, ByReferenceArgumentsAreWrittenBack) {
    load(R"dic(
        setFirst { _argv[0] = 5 }
        setSecond { _argv[1] = 9 }
        plain { x = 1; setFirst(x); x }
        whole { x = 1; setFirst(&x); x }
        local { _v = 1; setFirst(&_v); _v }
        spread { a = (1, 2, 3); setSecond(&a); a }
        element { a = (1, 2, 3); setFirst(&a[1]); a }
        nested { a = (0, (1, 2)); setFirst(&a[1][0]); a }
        onString { s = "p,q"; setFirst(&s[1]); s }
        second { x = 0; y = 0; setSecond(&x, &y); x + "," + y }
    )dic");
    // Without &, the callee's assignment to _argv stays local, so x keeps 1.
    EXPECT_EQ(describe(call("plain")), "i:1");
    EXPECT_EQ(describe(call("whole")), "i:5");
    EXPECT_EQ(describe(call("local")), "i:5");
    // &a is spread like any array, and _argv[1] = 9 is written back into a[1] of the caller's
    // array.
    EXPECT_EQ(describe(call("spread")), "[i:1,i:9,i:3]");
    EXPECT_EQ(describe(call("element")), "[i:1,i:5,i:3]");
    EXPECT_EQ(describe(call("nested")), "[i:0,[i:5,i:2]]");
    // A reference to a piece of a string is not written back, so s stays "p,q".
    EXPECT_EQ(describe(call("onString")), "s:p,q");
    // Only _argv[1] was assigned, so y becomes 9 and x keeps 0.
    EXPECT_EQ(describe(call("second")), "s:0,9");
}

// References are read through as values when passed, but a built-in never writes anything back
// through them.
TEST_F(VmTest, ByReferenceArgumentReadsThroughAndBuiltinsNeverWriteBack) {
    std::vector<Value> seen;
    vm.builtins["SEE"] = [&seen](const std::vector<Value>& args) {
        seen = args;
        return Value();
    };
    load(R"dic(
        show { _argv }
        run { a = (1, 2); s = "x,y"; SEE(&a, &a[1], &s[0], &missing); a }
        echo { a = (1, 2); show(&a[1], &s) }
    )dic");
    EXPECT_EQ(describe(call("run")), "[i:1,i:2]");
    // &s[0] and the undefined &missing both arrive as void.
    EXPECT_EQ(describe(Value(seen)), "[[i:1,i:2],i:2,v,v]");
    // In echo, &s reads the global s set by run and passes "x,y" whole.
    EXPECT_EQ(describe(call("echo")), "[i:2,s:x,y]");
}

TEST_F(VmTest, WriteBackObeysTheGrowthLimit) {
    load(R"dic(
        setFirst { _argv[0] = 1 }
        far { a = (0,); setFirst(&a[2000000000]); a }
        near { a = (0,); setFirst(&a[3]); a }
    )dic");
    // A write-back to index 2000000000 exceeds the growth limit and is dropped, so a is unchanged.
    EXPECT_EQ(describe(call("far")), "[i:0]");
    // Writing back to index 3 pads indexes 1 and 2 with voids.
    EXPECT_EQ(describe(call("near")), "[i:0,v,v,i:1]");
}

TEST_F(VmTest, StandardExceptionsPassThroughAndUndoTheCall) {
    vm.builtins["FAIL"] = [](const std::vector<Value>&) -> Value {
        throw std::runtime_error("boom");
    };
    load(R"dic(
        setFirst { _argv[0] = 5; FAIL() }
        outer { x = 1; setFirst(&x) }
    )dic");
    // The exception thrown by FAIL leaves the call, yet the counters and frames are still
    // restored.
    EXPECT_THROW(call("outer"), std::runtime_error);
    EXPECT_EQ(vm.callDepth, 0);
    EXPECT_EQ(vm.functionDepth, 0);
    EXPECT_TRUE(vm.localFrames.empty());
    EXPECT_EQ(describe(vm.globals["x"]), "i:1");  // no write-back
}

// With the default limit of 32, f runs 32 times and the 33rd nested call is refused.
TEST_F(VmTest, FunctionDepthLimitRefusesThe33rdNestedCall) {
    load("f { n = n + 1; f() }");
    vm.globals["n"] = Value(0);
    std::string log;
    EXPECT_TRUE(callLogged("f", log).isVoid());
    EXPECT_EQ(describe(vm.globals["n"]), "i:32");
    EXPECT_EQ(countLines(log,
                         "[VM::execute] ERROR: function call depth limit (fncdepth 32) exceeded "
                         "while calling: f"),
              1u);
    // Error 97 and its E_E log entry record the refusal.
    EXPECT_EQ(vm.lastError, 97);
    EXPECT_EQ(vm.errorLog,
              (std::vector<std::string>{"E_E 97: function call depth limit exceeded: f"}));
    EXPECT_EQ(vm.functionDepth, 0);
    EXPECT_EQ(vm.callDepth, 0);
}

TEST_F(VmTest, FunctionDepthLimitFollowsItsSetting) {
    load("f { n = n + 1; f() }");
    // Pairs of limit and expected runs: a limit of 1 still allows 2 runs, and -3 falls back to 32.
    const std::vector<std::pair<int32_t, int64_t>> cases = {{1, 2}, {2, 2}, {5, 5}, {-3, 32}};
    for (const auto& [limit, runs] : cases) {
        vm.setMaxFunctionDepth(limit);
        vm.globals["n"] = Value(0);
        testing::internal::CaptureStderr();
        call("f");
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(vm.globals["n"].integer(), runs) << limit;
    }
}

// When the limit is hit, shiori.OnCallLimit runs instead of raising the error.
TEST_F(VmTest, CallLimitHandlerGetsThePathAndRunsWithoutLimit) {
    load("f { n = n + 1; f() }", "dic/loop.dic");
    load(R"dic(
        shiori.OnCallLimit {
            got = _argv[0] + "|" + _argv[1] + "|" + _argc
            m = 0
            g()
        }
        g { m = m + 1; if m < 40 { g() } }
    )dic",
         "dic/handler.dic");
    vm.globals["n"] = Value(0);
    std::string log;
    EXPECT_TRUE(callLogged("f", log).isVoid());
    // The handler receives the source path of f, an empty second argument, and an _argc of 2.
    EXPECT_EQ(describe(vm.globals["got"]), "s:dic/loop.dic||2");
    // m reaching 40 shows that g nested deeper than 32 calls inside the handler.
    EXPECT_EQ(describe(vm.globals["m"]), "i:40");
    EXPECT_EQ(describe(vm.globals["n"]), "i:32");
    // A handled limit leaves no error code and no error log entry, and the limit is back at 32.
    EXPECT_EQ(vm.lastError, 0);
    EXPECT_TRUE(vm.errorLog.empty());
    EXPECT_EQ(vm.functionDepthLimit, 32);
}

TEST_F(VmTest, CallLimitRestoredWhenTheHandlerThrows) {
    vm.builtins["FAIL"] = [](const std::vector<Value>&) -> Value {
        throw std::runtime_error("boom");
    };
    load(R"dic(
        f { f() }
        shiori.OnCallLimit { FAIL() }
    )dic");
    testing::internal::CaptureStderr();
    EXPECT_THROW(call("f"), std::runtime_error);
    testing::internal::GetCapturedStderr();
    // The limit is restored even though the handler threw.
    EXPECT_EQ(vm.functionDepthLimit, 32);
    EXPECT_EQ(vm.functionDepth, 0);
    EXPECT_TRUE(vm.localFrames.empty());
}

TEST_F(VmTest, NestingBeyondOneThousandCallsIsRefused) {
    // A limit of 0 here lets calls nest without the fncdepth refusal, so only the 1000-call cap
    // applies.
    vm.setMaxFunctionDepth(0);
    load("r { n = n + 1; r() }");
    vm.globals["n"] = Value(0);
    std::string log;
    runWithLargeStack([&] { callLogged("r", log); });
    // r ran 1000 times before the 1001st nested call was refused.
    EXPECT_EQ(describe(vm.globals["n"]), "i:1000");
    EXPECT_EQ(countLines(log,
                         "[VM::execute] ERROR: Maximum recursion depth (1000) exceeded while "
                         "calling: r"),
              1u);
    // Nine warnings report growing recursion depth, and the last of them is at 1000.
    EXPECT_EQ(countContaining(log, "[VM::execute] WARNING: Recursion depth is "), 9u);
    EXPECT_EQ(countLines(log, "[VM::execute] WARNING: Recursion depth is 1000 while calling: r"),
              1u);
    // Hitting this cap sets no error code, unlike the fncdepth limit.
    EXPECT_EQ(vm.lastError, 0);
    EXPECT_TRUE(vm.errorLog.empty());
    EXPECT_EQ(vm.callDepth, 0);
}

TEST_F(VmTest, BuiltinCallsCountTowardTheNestingLimit) {
    vm.setMaxFunctionDepth(0);
    vm.builtins["RELAY"] = [this](const std::vector<Value>& args) { return vm.execute("r", args); };
    load("r { n = n + 1; RELAY() }");
    vm.globals["n"] = Value(0);
    std::string log;
    runWithLargeStack([&] { callLogged("r", log); });
    // Each pass through r goes through one r call and one RELAY call, so r runs only 500 times
    // before the 1000-call cap is reached.
    EXPECT_EQ(describe(vm.globals["n"]), "i:500");
    EXPECT_EQ(countContaining(log, "Maximum recursion depth (1000) exceeded while calling: "), 1u);
}
