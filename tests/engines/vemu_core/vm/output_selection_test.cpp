/*
 * Checks how a function's candidate outputs become its result. Each section separated by -- picks
 * one candidate and the picks are joined as text; return adds to the last section; a nested block
 * counts as one candidate; the array and sequential options keep every candidate instead. Most
 * tests run a dictionary many times through described and compare the set of kind-tagged results,
 * so a random choice shows up as several outcomes. Other tests cover statements that give no
 * output, overloaded and nonoverload declarations, the output count and select index the VM
 * records, and how sections draw from the shared random engine.
 */
#include <gtest/gtest.h>

#include <random>

#include "builtins/registry.h"
#include "syntax/rng.h"
#include "vm_test_support.h"

using namespace vm_test;

namespace {

using Outcomes = std::set<std::string>;

// Every kind-tagged result a function gives over many runs.
Outcomes described(VM& vm, const std::string& function, int runs = 200) {
    // A set, so each distinct result is kept once; with 200 runs every possible pick is all but
    // certain to appear.
    Outcomes seen;
    for (int i = 0; i < runs; ++i)
        seen.insert(describe(vm.execute(function, {})));
    return seen;
}

}  // namespace

TEST_F(VmTest, EachSectionPicksOneCandidateAndPicksJoinAsText) {
    load(R"dic(
        sections {
            "a"
            --
            "b"
            "c"
        }
        ints { 1; 2 }
        joined {
            1
            --
            2.5
        }
        single { (1, 2) }
        joinedArray {
            "x"
            --
            ("p", "p")
        }
    )dic");
    // The first section always gives "a", the second gives "b" or "c", and the two picks are
    // joined into one string, so exactly "ab" and "ac" appear.
    EXPECT_EQ(described(vm, "sections"), (Outcomes{"s:ab", "s:ac"}));
    EXPECT_EQ(described(vm, "ints"), (Outcomes{"i:1", "i:2"}));  // a single pick keeps its kind
    // Joining 1 and 2.5 as text gives the string "12.5", although neither pick was a string.
    EXPECT_EQ(described(vm, "joined"), (Outcomes{"s:12.5"}));
    // A single section whose only candidate is an array keeps the whole array.
    EXPECT_EQ(described(vm, "single"), (Outcomes{"[i:1,i:2]"}));
    EXPECT_EQ(described(vm, "joinedArray"), (Outcomes{"s:xp"}));  // the text of an element
}

TEST_F(VmTest, ReturnAddsOneCandidateToTheLastSection) {
    load(R"dic(
        oneSection {
            "y"
            "z"
            return "x"
        }
        twoSections {
            "a"
            --
            "y"
            return "x"
            "never"
        }
        voidReturn {
            "a"
            return
        }
    )dic");
    // return "x" becomes a third candidate of the only section, next to "y" and "z", so any of the
    // three can be the result.
    EXPECT_EQ(described(vm, "oneSection"), (Outcomes{"s:x", "s:y", "s:z"}));
    // The return is a candidate of the second section and "never" after it is not reached, so the
    // second pick is "x" or "y" and the first section always adds "a".
    EXPECT_EQ(described(vm, "twoSections"), (Outcomes{"s:ax", "s:ay"}));
    // A bare return adds no candidate, leaving "a" as the only result.
    EXPECT_EQ(described(vm, "voidReturn"), (Outcomes{"s:a"}));
}

TEST_F(VmTest, NestedBlockIsOneCandidateAndItsReturnDropsOuterCandidates) {
    load(R"dic(
        nested {
            "x"
            {
                "p"
                --
                "q"
            }
        }
        innerReturn {
            "a"
            --
            if 1 {
                "b"
                return "c"
            }
        }
    )dic");
    // The inner block joins its own two sections into "pq", and that string is one candidate next
    // to "x".
    EXPECT_EQ(described(vm, "nested"), (Outcomes{"s:x", "s:pq"}));
    // The return inside the if ends the function with only the inner candidates "b" and "c"; the
    // "a" of the outer first section is dropped.
    EXPECT_EQ(described(vm, "innerReturn"), (Outcomes{"s:b", "s:c"}));
}

TEST_F(VmTest, StatementsThatGiveNoOutput) {
    int opened = 0;
    // FOPEN is replaced by a counter so the test can see that it still runs even when its result
    // is not output.
    vm.builtins["FOPEN"] = [&opened](const std::vector<Value>&) {
        ++opened;
        return Value(1);
    };
    load(R"dic(
        silent {
            x = 1
            void helper()
            a[0] = 2
            x++
            a ,= 3
            FOPEN("f")
        }
        loud { FOPEN("f") + "" }
        helper { "h" }
    )dic");
    // Assignments, increments, a void call, an array append and a bare FOPEN statement give no
    // candidate, so the function returns void.
    EXPECT_EQ(describe(call("silent")), "v");
    EXPECT_EQ(opened, 1);
    // Inside an expression FOPEN's result does count: 1 joined with "" gives "1".
    EXPECT_EQ(describe(call("loud")), "s:1");
    // x = 1 followed by x++ leaves 2.
    EXPECT_EQ(describe(vm.globals["x"]), "i:2");
    // a[0] = 2 makes a an array and a ,= 3 appends to it, giving [2, 3].
    EXPECT_EQ(describe(vm.globals["a"]), "[i:2,i:3]");
}

TEST_F(VmTest, OptionVoidDropsTheResult) {
    // The void option discards the "a" that would be output, while the assignment to g still takes
    // effect.
    load("quiet : void { g = 1; \"a\" }");
    EXPECT_EQ(describe(call("quiet")), "v");
    // lastOutputCount still counts the one candidate that was dropped.
    EXPECT_EQ(vm.lastOutputCount, 1);
    EXPECT_EQ(vm.globals["g"].integer(), 1);
}

TEST_F(VmTest, CollectingModesKeepEveryCandidate) {
    load(R"dic(
        all : array {
            "a"
            --
            "b"
            (1, 2)
            x = 5
            parallel ("p", "q")
        }
        seq : sequential {
            "a"
            --
            "b"
            (7, 7)
            3
        }
        both : sequential array { "a"; ("b", "c") }
    )dic");
    // Array mode keeps every candidate of every section; arrays are spread into elements, the
    // assignment adds nothing and parallel adds both its elements: 2 + 2 + 2 = 6 items.
    EXPECT_EQ(describe(call("all")), "[s:a,s:b,i:1,i:2,s:p,s:q]");
    EXPECT_EQ(vm.lastOutputCount, 6);
    // Sequential mode joins every candidate as text: "a", "b", the array (7, 7) as one candidate
    // whose text is "7", and 3, so four candidates give "ab73".
    EXPECT_EQ(describe(call("seq")), "s:ab73");
    EXPECT_EQ(vm.lastOutputCount, 4);
    EXPECT_EQ(describe(call("both")), "[s:a,s:b,s:c]");  // "array" decides the form
}

TEST_F(VmTest, ReturnInCollectingModeLeavesExactlyOneItem) {
    load(R"dic(
        arr : array {
            "a"
            return "r"
            "b"
        }
        bare : sequential {
            "a"
            return
        }
        bareArray : array { "a"; return }
    )dic");
    // In array mode return drops the earlier "a" and leaves only "r".
    EXPECT_EQ(describe(call("arr")), "[s:r]");
    EXPECT_EQ(vm.lastOutputCount, 1);
    // A bare return in sequential mode still leaves one item, the empty string.
    EXPECT_EQ(describe(call("bare")), "s:");
    EXPECT_EQ(vm.lastOutputCount, 1);
    // In array mode the bare return leaves one void element.
    EXPECT_EQ(describe(call("bareArray")), "[v]");
}

TEST_F(VmTest, SeveralDeclarationsAllRunAndJoin) {
    load(R"dic(
        f { "a" }
        f { nothing = 1 }
        f { "b" }
        g : array { "a" }
        g { ("b", "c") }
        h { }
        h { }
    )dic");
    // All three declarations of f run and their outputs join; the one that only assigns adds
    // nothing.
    EXPECT_EQ(describe(call("f")), "s:ab");
    // The first declaration of g has the array option, and the joined result is an array of all
    // three values.
    EXPECT_EQ(describe(call("g")), "[s:a,s:b,s:c]");
    EXPECT_EQ(describe(call("h")), "s:");  // nothing kept: the empty string
}

TEST_F(VmTest, NonoverloadOrDisabledDeclarationsRunOnlyTheFirstEnabled) {
    load(R"dic(
        f { "first" }
        f { "second" }
        f { "third" }
    )dic");
    // Marking f nonoverload makes only its first declaration run.
    vm.funcDeclWrite("f", "nonoverload");
    EXPECT_EQ(describe(call("f")), "s:first");
    // With the first two declarations disabled, the first enabled one is the third.
    vm.functions["f"][0].enabled = false;
    vm.functions["f"][1].enabled = false;
    EXPECT_EQ(describe(call("f")), "s:third");
}

TEST_F(VmTest, BreakOutsideALoopEndsTheFunctionWithVoid) {
    load(R"dic(
        f {
            "a"
            break
            "b"
        }
        g { "x"; continue }
    )dic");
    // break outside a loop ends f before "b", and the "a" already given is not returned either, so
    // the result is void; continue does the same.
    EXPECT_EQ(describe(call("f")), "v");
    EXPECT_EQ(describe(call("g")), "v");
}

TEST_F(VmTest, OutputCountIsTheOwnCountOfTheFunctionThatFinishedLast) {
    load(R"dic(
        outer : array { "a"; "b"; "c"; void inner() }
        inner : array { "x" }
    )dic");
    call("outer");
    // inner runs as a void statement and finishes first; the count afterwards is outer's own three
    // candidates, not inner's one.
    EXPECT_EQ(vm.lastOutputCount, 3);
}

TEST_F(VmTest, ParallelPicksOneElementAndRecordsItsIndex) {
    load(R"dic(
        pick { parallel ("a", "b", "c") }
        empty { _e = (1, 2); parallel _e[0, -1] }
        scalar { parallel "s" }
    )dic");
    for (int i = 0; i < 50; ++i) {
        const std::string picked = call("pick").asString();
        // lastSelectIndex after each call is the index of the element parallel picked, so 'a' plus
        // that index rebuilds the picked letter.
        ASSERT_EQ(picked, std::string(1, static_cast<char>('a' + vm.lastSelectIndex)));
    }
    EXPECT_EQ(outcomes(vm, "pick"), (std::set<std::string>{"a", "b", "c"}));
    // parallel over _e[0, -1] gives void, and lastSelectIndex keeps the 7 set before the call.
    vm.lastSelectIndex = 7;
    EXPECT_EQ(describe(call("empty")), "v");
    EXPECT_EQ(vm.lastSelectIndex, 7);
    // parallel over a scalar simply gives that scalar.
    EXPECT_EQ(describe(call("scalar")), "s:s");
}

TEST(OutputSuppression, ExactlyTheseCallStatementsAreSilent) {
    // Names whose call, as the only statement of a function, gives no output even though the
    // built-in behind it returns "out".
    const std::vector<std::string> silent = {"__array_concat_assign__",
                                             "__assign__",
                                             "__plus_assign__",
                                             "__minus_assign__",
                                             "__star_assign__",
                                             "__slash_assign__",
                                             "__percent_assign__",
                                             "__concat_assign__",
                                             "__range_assign__",
                                             "__range_concat_assign__",
                                             "__postinc__",
                                             "__postdec__",
                                             "__preinc__",
                                             "__predec__",
                                             "APPEND_RUNTIME_DIC",
                                             "CHARSETLIB",
                                             "CHARSETLIBEX",
                                             "CLEARERRORLOG",
                                             "DICLOAD",
                                             "DICUNLOAD",
                                             "ERASEVAR",
                                             "EXECUTE",
                                             "EXECUTE_WAIT",
                                             "FCLOSE",
                                             "FCOPY",
                                             "FDEL",
                                             "FOPEN",
                                             "FRENAME",
                                             "FSEEK",
                                             "FWRITE",
                                             "FWRITE2",
                                             "FWRITEBIN",
                                             "FWRITEDECODE",
                                             "FWRITEJSON",
                                             "FUNCDECL_ERASE",
                                             "FUNCDECL_WRITE",
                                             "LETTONAME",
                                             "LOADLIB",
                                             "LOGGING",
                                             "MKDIR",
                                             "RMDIR",
                                             "REGISTERTEMPVAR",
                                             "RESTOREVAR",
                                             "SAVEVAR",
                                             "SETDELIM",
                                             "SETGLOBALDEFINE",
                                             "SETLASTERROR",
                                             "SETSETTING",
                                             "SETTAMAHWND",
                                             "SLEEP",
                                             "SRAND",
                                             "UNDEFFUNC",
                                             "UNDEFGLOBALDEFINE",
                                             "UNLOADLIB",
                                             "UNREGISTERTEMPVAR"};
    // Names that must still give output: reading built-ins, a lowercase fopen, an ordinary
    // function name and the array literal operator, so silence goes by exact, case-sensitive name.
    const std::vector<std::string> loud = {"FREAD", "GETSETTING", "STRLEN",
                                           "fopen", "helper",     "__array_literal__"};
    VM vm{&registerAllBuiltins};
    int calls = 0;
    const auto statementOutput = [&](const std::string& name) {
        // A built-in of that name answering "out", called as the only statement.
        vm.builtins[name] = [&calls](const std::vector<Value>&) {
            ++calls;
            return Value("out");
        };
        // probe is erased and registered again each time, so its body holds only a call to the
        // current name.
        vm.funcDeclErase("probe");
        // The body is built as a syntax tree by hand, so every name, internal operators included,
        // is called as a plain call with no arguments.
        AST::NodeList body{std::make_shared<AST::CallNode>(name, AST::NodeList{})};
        vm.registerFunction("probe", std::make_shared<AST::FunctionNode>("probe", body));
        // stderr is captured and thrown away so messages printed by these calls stay out of the
        // test output.
        testing::internal::CaptureStderr();
        const Value result = vm.execute("probe", {});
        testing::internal::GetCapturedStderr();
        return result;
    };
    for (const std::string& name : silent) {
        calls = 0;
        const Value result = statementOutput(name);
        EXPECT_TRUE(result.isVoid()) << name;
        // Internal operators without their arguments are not served as such:
        // they reach the table like any other call, except ",=" on a
        // variable, which gives void outright.
        EXPECT_EQ(calls, name == "__array_concat_assign__" ? 0 : 1) << name;
    }
    for (const std::string& name : loud) {
        EXPECT_FALSE(statementOutput(name).isVoid()) << name;
    }
}

TEST_F(VmTest, NonoverloadInTheDictionaryReplacesDeclarations) {
    load(R"dic(
        g { "a" }
        g { "b" }
        g : nonoverload { "z" }
        h : nonoverload { "x" }
        h { "y" }
    )dic");
    // The nonoverload g replaces both plain g declarations before it, leaving "z"; for h, the
    // plain declaration that follows replaces the nonoverload one, leaving "y".
    EXPECT_EQ(describe(call("g")), "s:z");
    EXPECT_EQ(describe(call("h")), "s:y");
    // Each name ends with exactly one declaration.
    EXPECT_EQ(vm.functions["g"].size(), 1u);
    EXPECT_EQ(vm.functions["h"].size(), 1u);
}

// Scripts seeded with SRAND rely on the same sequence of draws: every closed
// section takes its numbers from the engine as a uniform pick over its
// candidates does, one candidate or several.
TEST_F(VmTest, EachClosedSectionDrawsAsAUniformPickDoes) {
    load(R"dic(
        draws {
            "a"
            --
            "b"
            "c"
            --
            "d"
            --
            "e"
            "f"
            "g"
        }
    )dic");
    for (uint32_t seed : {1u, 42u, 4242u}) {
        // The VM's engine is reseeded and a separate mt19937 with the same seed replays the draws
        // the test expects.
        vemu_rng::engine().seed(seed);
        std::mt19937 expected(seed);
        std::string picked;
        for (const std::vector<std::string>& section :
             std::vector<std::vector<std::string>>{{"a"}, {"b", "c"}, {"d"}, {"e", "f", "g"}}) {
            // One uniform draw per section, even for the one-candidate sections {a} and {d}, which
            // always pick index 0 yet still move the engine.
            std::uniform_int_distribution<uint64_t> pick(0, section.size() - 1);
            picked += section[static_cast<size_t>(pick(expected))];
        }
        EXPECT_EQ(describe(vm.execute("draws", {})), "s:" + picked);
        // Both engines must end at the same point, so the VM drew exactly one number per section
        // and no more.
        EXPECT_EQ(vemu_rng::engine()(), expected()) << "seed " << seed;
    }
}
