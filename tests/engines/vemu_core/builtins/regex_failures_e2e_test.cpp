// Failures of the regular-expression built-ins through the real vemu_core:
// a refused pattern, and a long subject or catastrophic backtracking that the
// engine cannot finish within its limits, end in each built-in's failure
// result with one trace line, and the engine goes on answering.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_session.h"

namespace {

using vemu_test::EngineSession;

// Subject builds prefix + count code points of unit (repeated) + suffix by
// doubling; each built-in is then run over it with the pattern.
constexpr std::string_view kLimitsDic =
    "Subject {\n"
    "    _s = _argv[0]\n"
    "    while STRLEN(_s) < TOINT(_argv[1]) {\n"
    "        _s = _s + _s\n"
    "    }\n"
    "    _argv[2] + SUBSTR(_s, 0, TOINT(_argv[1])) + _argv[3]\n"
    "}\n"
    "Search {\n"
    "    _t = Subject(_argv[0], _argv[1], _argv[2], _argv[3])\n"
    "    RE_SEARCH(_t, _argv[4]) + \"|\" + ARRAYSIZE(RE_GETSTR())\n"
    "}\n"
    "Grep {\n"
    "    _t = Subject(_argv[0], _argv[1], _argv[2], _argv[3])\n"
    "    RE_GREP(_t, _argv[4]) + \"|\" + ARRAYSIZE(RE_GETSTR())\n"
    "}\n"
    "Split {\n"
    "    _t = Subject(_argv[0], _argv[1], _argv[2], _argv[3])\n"
    "    _p = RE_SPLIT(_t, _argv[4])\n"
    "    ARRAYSIZE(_p) + \"|\" + _p[0] + \"|\" + _p[1] + \"|\" + ARRAYSIZE(RE_GETSTR())\n"
    "}\n"
    "Replace {\n"
    "    _t = Subject(_argv[0], _argv[1], _argv[2], _argv[3])\n"
    "    _r = RE_REPLACE(_t, _argv[4], \"-\")\n"
    "    (_r == _t) + \"|\" + STRLEN(_r)\n"
    "}\n"
    "Refused {\n"
    "    _r = \"\" + RE_SEARCH(\"a\", \"(\") + RE_MATCH(\"a\", \"(\") + RE_GREP(\"a\", \"(\")\n"
    "    _r = _r + RE_REPLACE(\"a\", \"(\", \"b\") + RE_REPLACEEX(\"a\", \"(\", \"b\")\n"
    "    _r = _r + ARRAYSIZE(RE_SPLIT(\"a\", \"(\")) + RE_ASEARCH((\"a\"), \"(\")\n"
    "    _r + ARRAYSIZE(RE_ASEARCHEX((\"a\"), \"(\"))\n"
    "}\n"
    "Small {\n"
    "    _found = RE_SEARCH(\"key=value\", \"(\\w+)=(\\w+)\")\n"
    "    _groups = RE_GETSTR()\n"
    "    _found + \"|\" + _groups[2]\n"
    "}\n";

struct LimitCase {
    const char* builtin;  // the dictionary function, named after the built-in
    std::vector<std::string> args;  // unit, count, prefix, suffix, pattern
    const char* value;
    const char* trace;  // the line expected on standard error
};

class RegexFailuresE2E : public ::testing::Test {
protected:
    void SetUp() override {
        session_.writeGhostFile("main.dic", kLimitsDic);
        ASSERT_EQ(session_.send(session_.loadCommand({{"main.dic", ""}})),
                  EngineSession::loadedReply({session_.ghostRoot() + "/main.dic"}));
    }

    std::string call(const std::string& name, const std::vector<std::string>& args = {}) {
        return session_.send(EngineSession::requestCommand(name, args));
    }

    // The built-ins' trace lines on standard error, once the engine has
    // ended.
    std::string regexTraces() {
        EXPECT_EQ(session_.engine().closeInputAndWait(), 0);
        std::string lines;
        const std::string all = session_.stderrText();
        for (size_t at = all.find("[VM] RE_"); at != std::string::npos; at = all.find("[VM] RE_", at)) {
            const size_t end = all.find('\n', at);
            lines += all.substr(at, end - at + 1);
            at = end;
        }
        return lines;
    }

    EngineSession session_;
};

// RE_ASEARCH and RE_ASEARCHEX refuse silently; RE_REPLACEEX traces as
// RE_REPLACE.
TEST_F(RegexFailuresE2E, ARefusedPatternTracesOneLinePerBuiltin) {
    EXPECT_EQ(call("Refused"), EngineSession::valueReply("000aa0-10"));
    const char* const prefixes[] = {"RE_SEARCH", "RE_MATCH", "RE_GREP", "RE_REPLACE", "RE_REPLACE",
                                    "RE_SPLIT"};
    std::string expected;
    for (const char* builtin : prefixes)
        expected += std::string("[VM] ") + builtin + " regex error: missing closing parenthesis\n";
    EXPECT_EQ(regexTraces(), expected);
}

TEST_F(RegexFailuresE2E, ExhaustedLimitsTakeEachBuiltinsFailurePath) {
    const LimitCase cases[] = {
        // A million repetitions of a group need more backtracking memory than
        // the engine allows.
        {"Search", {"ab", "1000000", "", "", "(a|b)*"}, "0|0", "[VM] RE_SEARCH regex error: heap limit exceeded"},
        // Failing slowly at each of 100,000 starting points.
        {"Search", {"ab", "100000", "", "xc", "(a|b)*c"}, "0|0", "[VM] RE_SEARCH regex error: match limit exceeded"},
        // Exponential nesting; RE_GREP keeps the match it found before.
        {"Grep", {"a", "100000", "b", "xb", "(a*)*b"}, "1|1", "[VM] RE_GREP regex error: match limit exceeded"},
        // RE_SPLIT keeps the pieces found before, without the rest.
        {"Split", {"a", "100000", "a,b,", "xc", ",|(a|b)*c"}, "2|a|b|2", "[VM] RE_SPLIT regex error: match limit exceeded"},
        // RE_REPLACE answers its text unchanged.
        {"Replace", {"ab", "100000", "", "xc", "(a|b)*c"}, "1|100002", "[VM] RE_REPLACE regex error: match limit exceeded"},
    };
    std::string traces;
    for (const LimitCase& c : cases) {
        EXPECT_EQ(call(c.builtin, c.args), EngineSession::valueReply(c.value)) << c.args[4];
        traces += std::string(c.trace) + "\n";
        // The engine answers the next request as usual.
        EXPECT_EQ(call("Small"), EngineSession::valueReply("1|value"));
    }
    EXPECT_EQ(regexTraces(), traces);
}

// Each search of these scans the rest of the text and stays far below the
// limit of one search; together, over 65,536 code points, they spend the
// budget of the call, which then takes the failure path within seconds.
TEST_F(RegexFailuresE2E, TheSearchesOfOneCallShareOneBudget) {
    const std::vector<std::string> patterns = {"a(?=.*q)|a", "(\\d)(?=(\\d{3})+$)"};
    for (const std::string& pattern : patterns) {
        EXPECT_EQ(call("Replace", {pattern[0] == 'a' ? "a" : "7", "65536", "", "", pattern}),
                  EngineSession::valueReply("1|65536"))
            << pattern;
    }
    EXPECT_EQ(regexTraces(),
              "[VM] RE_REPLACE regex error: match limit exceeded\n"
              "[VM] RE_REPLACE regex error: match limit exceeded\n");
}

// Long subjects within the limits are matched whole.
TEST_F(RegexFailuresE2E, LongSubjectsWithinTheLimitsMatch) {
    EXPECT_EQ(call("Search", {"ab", "100000", "", "c", "(a|b)*c"}), EngineSession::valueReply("1|2"));
    EXPECT_EQ(call("Grep", {"a,", "1000000", "", "", ","}), EngineSession::valueReply("500000|500000"));
    EXPECT_EQ(call("Replace", {"a", "1000000", "", "", "a+"}), EngineSession::valueReply("0|1"));
    EXPECT_EQ(call("Search", {"a", "100000", "", "", "(a*)*b"}), EngineSession::valueReply("0|0"));
}

}  // namespace
