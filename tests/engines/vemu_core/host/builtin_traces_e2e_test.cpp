// The trace lines of STRSTR and SPLIT and the reseeding of the random
// engine, seen from outside: each engine is a fresh process, so its call
// counters start at zero and its engine at a seed of its own.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/engine_session.h"

namespace {

using vemu_test::EngineSession;

// Each function hands the request's references to one built-in: Find to STRSTR with up to three,
// the Split functions to SPLIT with three, one or none, answering only the array size, and Seeded
// to SRAND before two RAND draws and one ANY pick joined by commas, so equal replies mean equal
// draws.
constexpr std::string_view kDic =
    "Find {\n"
    "    STRSTR(_argv[0], _argv[1], _argv[2])\n"
    "}\n"
    "Split {\n"
    "    ARRAYSIZE(SPLIT(_argv[0], _argv[1], _argv[2]))\n"
    "}\n"
    "SplitDefault {\n"
    "    ARRAYSIZE(SPLIT(_argv[0]))\n"
    "}\n"
    "SplitNothing {\n"
    "    ARRAYSIZE(SPLIT())\n"
    "}\n"
    "Seeded {\n"
    "    _seeded = SRAND(_argv[0])\n"
    "    _list = (\"a\", \"b\", \"c\", \"d\", \"e\", \"f\", \"g\")\n"
    "    RAND(1000000) + \",\" + RAND(1000000) + \",\" + ANY(_list) + \",\" + _list\n"
    "}\n";

// ASSERT_EQ returns only from this helper, so after a failed load the calling test goes on and its
// own expectations fail instead.
void load(EngineSession& s) {
    const std::string dic = s.writeGhostFile("main.dic", kDic);
    ASSERT_EQ(s.send(s.loadCommand({{"main.dic", ""}})), EngineSession::loadedReply({dic}));
}

// Gives the reply's "value" field, or "<no value>" when the reply has none, so a reply without a
// value shows up as a plain mismatch.
std::string call(EngineSession& s, const std::string& id, const std::vector<std::string>& refs) {
    const nlohmann::json reply = nlohmann::json::parse(s.send(EngineSession::requestCommand(id, refs)));
    return reply.value("value", std::string("<no value>"));
}

// The lines of standard error that begin with `tag`.
std::vector<std::string> tagged(const std::string& log, const std::string& tag) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        // rfind from position 0 can only match at the start, so this keeps just the lines that
        // begin with the tag.
        if (line.rfind(tag, 0) == 0) lines.push_back(line);
    }
    return lines;
}

// The text between the first '#' and the first ']': for "[STRSTR #20] ..." that is "20".
std::string number(const std::string& line) {
    const size_t hash = line.find('#');
    return line.substr(hash + 1, line.find(']') - hash - 1);
}

TEST(BuiltinTracesE2E, StrstrTracesItsFirstTwentyCountedCallsThenEveryTenth) {
    EngineSession s;
    load(s);
    // Sixty bytes is over the fifty shown whole, so the trace cuts it to 47 plus "...".
    const std::string longText(60, 'h');
    EXPECT_EQ(call(s, "Find", {longText, "x"}), "-1");
    // Two three-byte characters: the result 1 counts characters, while the trace's len=6 counts
    // bytes.
    EXPECT_EQ(call(s, "Find", {"\xE3\x81\x82\xE3\x81\x84", "\xE3\x81\x84", "1"}), "1");
    // Refused before the search: not counted, not traced.
    EXPECT_EQ(call(s, "Find", {"abc", "a", "-1"}), "-1");
    EXPECT_EQ(call(s, "Find", {"abc", "a", "4"}), "-1");
    // These 29 calls are counted #3 to #31; #1 to #20 are traced, then only #30, which makes 21
    // lines.
    for (int i = 3; i <= 31; ++i)
        EXPECT_EQ(call(s, "Find", {"abc", "c"}), "2");

    const std::vector<std::string> lines = tagged(s.stderrText(), "[STRSTR #");
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0], "[STRSTR #1] haystack=\"" + std::string(47, 'h') +
                            "...\" (len=60), needle=\"x\", start=0 => -1");
    EXPECT_EQ(lines[1],
              "[STRSTR #2] haystack=\"\xE3\x81\x82\xE3\x81\x84\" (len=6), needle=\"\xE3\x81\x84\", "
              "start=1 => 1");
    EXPECT_EQ(lines[2], "[STRSTR #3] haystack=\"abc\" (len=3), needle=\"c\", start=0 => 2");
    EXPECT_EQ(number(lines[19]), "20");
    EXPECT_EQ(number(lines[20]), "30");
}

// Fifty bytes are shown whole and fifty-one are cut to 47 bytes plus "...", so both lines show
// fifty characters.
TEST(BuiltinTracesE2E, StrstrShowsAFiftyByteHaystackWhole) {
    EngineSession s;
    load(s);
    call(s, "Find", {std::string(50, 'a'), "b"});
    call(s, "Find", {std::string(51, 'a'), "b"});
    const std::vector<std::string> lines = tagged(s.stderrText(), "[STRSTR #");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("haystack=\"" + std::string(50, 'a') + "\" (len=50)"), std::string::npos);
    EXPECT_NE(lines[1].find("haystack=\"" + std::string(47, 'a') + "...\" (len=51)"),
              std::string::npos);
}

TEST(BuiltinTracesE2E, SplitTracesItsFirstFiveCallsThenEveryTenth) {
    EngineSession s;
    load(s);
    // maxSplits 2 stops the split at two elements, which the trace marks as an early return.
    EXPECT_EQ(call(s, "Split", {"a,b,c", ",", "2"}), "2");
    // With the string alone, the trace shows "," as the delimiter and maxSplits as 0.
    EXPECT_EQ(call(s, "SplitDefault", {"a,b"}), "2");
    // No argument: not counted.
    EXPECT_EQ(call(s, "SplitNothing", {}), "0");
    EXPECT_EQ(call(s, "Split", {"abc", "", "2"}), "2");
    // Eight calls, #4 to #11, after the three counted above; #1 to #5 are traced, then #10, which
    // makes six lines.
    for (int i = 4; i <= 11; ++i)
        EXPECT_EQ(call(s, "Split", {"x;y", ";"}), "2");

    const std::vector<std::string> lines = tagged(s.stderrText(), "[SPLIT #");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0],
              "[SPLIT #1] str=\"a,b,c\", delim=\",\", maxSplits=2 => [2 elements, early return]");
    EXPECT_EQ(lines[1], "[SPLIT #2] str=\"a,b\", delim=\",\", maxSplits=0 => [2 elements]");
    EXPECT_EQ(lines[2], "[SPLIT #3] str=\"abc\", delim=\"\", maxSplits=2 => [2 elements]");
    EXPECT_EQ(lines[3], "[SPLIT #4] str=\"x;y\", delim=\";\", maxSplits=0 => [2 elements]");
    EXPECT_EQ(number(lines[4]), "5");
    EXPECT_EQ(number(lines[5]), "10");
}

// Each session lives only in its braces, so the second draw with seed 42 comes from a new process.
TEST(BuiltinTracesE2E, TheSameSeedGivesTheSameDrawsInFreshProcesses) {
    std::string first;
    std::string again;
    std::string other;
    {
        EngineSession s;
        load(s);
        first = call(s, "Seeded", {"42"});
    }
    {
        EngineSession s;
        load(s);
        again = call(s, "Seeded", {"42"});
        other = call(s, "Seeded", {"43"});
    }
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

}  // namespace
