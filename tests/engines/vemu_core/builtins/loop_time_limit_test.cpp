// Built-ins that loop over their input ask the interpreter between passes
// whether the run is still inside its time limit, as statement loops do:
// with a clock that jumps past the limit once the run has begun, each of
// them stops early and the timeout is logged; with a clock that stands
// still, the same calls do all their work.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "builtins/file_operations.h"
#include "files_test_ghost.h"
#include "vm/vm.h"
#include "vm/vm_test_support.h"

namespace {

using vm_test::countContaining;
using vm_test::countLines;

const char* const kTimeout =
    "[VM::executeNode] ERROR: Execution timeout (120000ms) exceeded. Aborting...";

class LoopTimeLimit : public ::testing::Test {
protected:
    VM vm{&registerAllBuiltins};
    std::chrono::steady_clock::time_point start =
        std::chrono::steady_clock::time_point{} + std::chrono::hours(1000);
    int reads = 0;
    bool jumps = true;
    int readings = 0;  // every reading, whether the clock jumps or not

    void SetUp() override {
        // The first reading starts the run; every later one is 200 s on.
        vm.setClock([this] {
            ++readings;
            return start + (jumps ? std::chrono::seconds(200) * reads++ : std::chrono::seconds(0));
        });
    }

    // Runs a built-in as the outermost call of a run, its log in `log`.
    Value run(const std::string& name, const std::vector<Value>& args, std::string& log) {
        reads = 0;
        ::testing::internal::CaptureStderr();
        Value result = vm.execute(name, args);
        log = ::testing::internal::GetCapturedStderr();
        return result;
    }
};

std::string repeated(const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

TEST_F(LoopTimeLimit, RegexSearchesStopWithoutAnEngineError) {
    std::string log;
    const Value letters(std::string(size_t{1} << 16, 'a'));
    const Value found = run("RE_GREP", {letters, Value("a(?=.*q)|a")}, log);
    EXPECT_LT(found.asInt64(), 1000);
    EXPECT_EQ(countLines(log, kTimeout), 1u);
    EXPECT_EQ(countContaining(log, "regex error"), 0u);

    const Value digits(std::string(size_t{1} << 15, '7'));
    const Value grouped =
        run("RE_REPLACE", {digits, Value("(\\d)(?=(\\d{3})+$)"), Value("$1,")}, log);
    EXPECT_EQ(countLines(log, kTimeout), 1u);
    EXPECT_EQ(countContaining(log, "regex error"), 0u);
    EXPECT_LT(grouped.asString().size(), digits.asString().size() + 1000);
}

TEST_F(LoopTimeLimit, SplitKeepsTheRestAsItsLastField) {
    const std::string text = repeated("a,", 100000);
    std::string log;
    const Value cut = run("SPLIT", {Value(text), Value(",")}, log);
    EXPECT_EQ(countLines(log, kTimeout), 1u);
    ASSERT_LT(cut.arraySize(), 100001u);
    std::string joined;
    for (size_t i = 0; i < cut.arraySize(); ++i)
        joined += (i ? "," : "") + cut.arrayGet(i).asString();
    EXPECT_EQ(joined, text);

    jumps = false;
    EXPECT_EQ(run("SPLIT", {Value(text), Value(",")}, log).arraySize(), 100001u);
    EXPECT_EQ(countLines(log, kTimeout), 0u);
}

TEST_F(LoopTimeLimit, ASortGivenUpKeepsTheInputOrder) {
    Value::Array falling;
    for (int64_t i = 300000; i > 0; --i)
        falling.emplace_back(i);
    std::string log;
    const Value kept = run("ASORT", {Value("int"), Value(falling)}, log);
    EXPECT_EQ(countLines(log, kTimeout), 1u);
    ASSERT_EQ(kept.arraySize(), falling.size());
    EXPECT_EQ(kept.arrayGet(0).asInt64(), 300000);
    EXPECT_EQ(kept.arrayGet(299999).asInt64(), 1);

    jumps = false;
    const Value sorted = run("ASORT", {Value("int"), Value(falling)}, log);
    EXPECT_EQ(sorted.arrayGet(0).asInt64(), 1);
    EXPECT_EQ(countLines(log, kTimeout), 0u);
}

// The searches and the sort ask only after a thousand steps or hundreds of
// comparisons; each of those questions reads the clock, so a step that costs
// much (a back-reference compares whole texts) cannot hold the run past its
// limit for long.
TEST_F(LoopTimeLimit, SearchesAndSortsReadTheClockAtEveryQuestion) {
    jumps = false;
    std::string log;
    readings = 0;
    // About 8 million steps: some 8,000 questions.
    run("RE_GREP", {Value(std::string(size_t{1} << 12, 'a')), Value("a(?=.*q)|a")}, log);
    EXPECT_GT(readings, 4000);
    Value::Array falling;
    for (int64_t i = 300000; i > 0; --i)
        falling.emplace_back(i);
    readings = 0;
    // Some 2.5 million comparisons: nearly 10,000 questions.
    run("ASORT", {Value("int"), Value(falling)}, log);
    EXPECT_GT(readings, 5000);
    EXPECT_EQ(countLines(log, kTimeout), 0u);
}

TEST(ListFilesTimeLimit, AListingStopsWhenTheRunMayNotGoOn) {
    TestGhost ghost;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
        ghost.write(std::string("dic/") + name, "");
    int asked = 0;
    const auto twoEntries = [&asked] { return ++asked < 2; };
    EXPECT_EQ(listFiles(ghost.rootText(), "dic", ".txt", twoEntries).size(), 2u);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(listFiles(ghost.rootText(), "dic", ".txt", [] { return true; }).size(), 5u);
}

}  // namespace
