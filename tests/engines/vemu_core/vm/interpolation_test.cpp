/*
 * Tests string interpolation. %(expression) embeds a value, and %[n] repeats an earlier embedding
 * of the same string. Each string keeps its own embedding history, restores the outer history when
 * it finishes, and shows it to code inside it. The tests also cover the caller's scope, the
 * fallback for text that does not parse, and repeated evaluation of cached parses.
 */
#include <gtest/gtest.h>

#include "vm_test_support.h"

using namespace vm_test;

namespace {

class InterpolationTest : public VmTest {
protected:
    std::string interpolate(const std::string& text) { return vm.interpolateString(text); }
};

}  // namespace

// %[n] counts back from the latest embedding: in "%(1)%(2)%[1]", %[0] would be "2" and %[1] is
// "1". An index with no embedding to match, a negative index or an empty index stays as written,
// and so does an unclosed %(. The index may be an expression, and a bracket inside quotes does not
// close it.
TEST_F(InterpolationTest, EmbeddingsAndBackReferences) {
    vm.globals["greeting"] = Value("hi");
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"%(greeting), %(greeting)!", "hi, hi!"},
        {"%(1+2)-%[0]", "3-3"},
        {"%(1)%(2)%[1]", "121"},
        {"%( 1 )%[ 0 ]", "11"},
        {"%[0] first", "%[0] first"},
        {"%(1)%(2)%[5]", "12%[5]"},
        {"%(1)%[-1]", "1%[-1]"},
        {"%(1)%[]", "1%[]"},
        {"50% off, 100%", "50% off, 100%"},
        {"a%(b", "a%(b"},
        {"%[0 %(1)", "%[0 %(1)"},
        {"%((1 + 2) * 2)", "6"},
        {"%(missing)", ""},
        {"%(\"]\")%[\"0\"]", "]]"},
        {"%(1)%[']' + 1]", "11"},
        {"plain", "plain"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(interpolate(text), expected) << text;
    }
}

// Embedded assignments land in the function's locals. Embedding a list gives one of its elements,
// x or y.
TEST_F(InterpolationTest, EmbeddingsRunInTheCallersScope) {
    load(R"dic(
        f { "%(_tmp = 5)/%(_tmp + 1)/" + _tmp }
        g { _list = ("x", "y"); "%(_list)" }
    )dic");
    EXPECT_EQ(describe(call("f")), "s:5/6/5");
    EXPECT_EQ(vm.globals.count("_tmp"), 0u);
    EXPECT_EQ(outcomes(vm, "g"), (std::set<std::string>{"x", "y"}));
}

// If the embedded text does not parse, the global whose name is exactly that text is used.
TEST_F(InterpolationTest, UnparsableTextFallsBackToAVariableOfThatName) {
    vm.globals["while"] = Value("keyword");
    vm.globals["x = "] = Value("odd");
    vm.globals["x"] = Value("ex");
    EXPECT_EQ(interpolate("[%(while)]"), "[keyword]");
    EXPECT_EQ(interpolate("[%(x = )]"), "[odd]");
    EXPECT_EQ(interpolate("[%(x)]"), "[ex]");
    // A stray break or return inside an embedding is contained there.
    EXPECT_EQ(interpolate("[%(break)][%(return 3)]"), "[][]");
}

TEST_F(InterpolationTest, HistoryBelongsToOneStringAtATime) {
    vm.embedHistory = {"outside"};
    // The nested literal has its own history; the outer %[0] still sees "A".
    EXPECT_EQ(interpolate("%(\"A\")%('%(\"B\")%[0]')%[1]"), "ABBA");
    // The history in effect before interpolation is restored afterwards.
    EXPECT_EQ(vm.embedHistory, (std::vector<std::string>{"outside"}));
}

TEST_F(InterpolationTest, HistoryIsVisibleToCodeInsideTheString) {
    vm.builtins["HISTORY"] = [this](const std::vector<Value>&) {
        std::string all;
        for (const auto& h : vm.embedHistory)
            all += h + ";";
        return Value(all);
    };
    // HISTORY runs during the third embedding and sees the two before it. The history is empty
    // again afterwards.
    EXPECT_EQ(interpolate("%(1)%(2)%(HISTORY())"), "121;2;");
    EXPECT_TRUE(vm.embedHistory.empty());
}

// Embedded expressions are parsed once per text, but what their parse writes
// to standard error is written at every evaluation, as before.
TEST_F(InterpolationTest, AParseWarningIsWrittenAtEveryEvaluation) {
    std::string first;
    std::string second;
    ::testing::internal::CaptureStderr();
    const std::string once = interpolate("[%(1 +)]");
    first = ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    const std::string again = interpolate("[%(1 +)]");
    second = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(once, again);
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

// The cached parse is evaluated anew each time, so n's current value is used, and an unset n
// counts as 0.
TEST_F(InterpolationTest, AReparsedTextSeesTheVariablesOfTheMoment) {
    vm.globals["n"] = Value(1);
    EXPECT_EQ(interpolate("%(n * 10)"), "10");
    vm.globals["n"] = Value(2);
    EXPECT_EQ(interpolate("%(n * 10)"), "20");
    vm.globals.clear();
    EXPECT_EQ(interpolate("%(n * 10)"), "0");
}
