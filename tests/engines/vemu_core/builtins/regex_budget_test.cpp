// The step budget of a compiled pattern covers all its searches: a call
// that searches once per match ends with the match-limit error once the
// searches together have spent it, though each alone stays far below it.
#include <gtest/gtest.h>

#include <string>

#include "builtins/regex_engine.h"

namespace {

CodePoints letters(size_t count, uint32_t letter) {
    return CodePoints(count, letter);
}

// How many matches a walk finds before it ends, and whether it ended with
// the engine's error.
struct WalkOutcome {
    size_t matches = 0;
    std::string error;
};

WalkOutcome walk(Regex& regex, const CodePoints& subject) {
    WalkOutcome outcome;
    MatchWalk matches(regex, subject);
    try {
        while (matches.next())
            ++outcome.matches;
    } catch (const RegexError& e) {
        outcome.error = e.what();
    }
    return outcome;
}

TEST(RegexBudget, TheSearchesOfOnePatternShareOneBudget) {
    const CodePoints subject = letters(1000, 'a');
    // Plenty for the whole walk.
    Regex ample("a", 0, {.steps = 1'000'000});
    const WalkOutcome all = walk(ample, subject);
    EXPECT_EQ(all.matches, 1000u);
    EXPECT_EQ(all.error, "");
    // Enough for many single searches, not for a thousand of them.
    Regex tight("a", 0, {.steps = 500});
    const WalkOutcome cut = walk(tight, subject);
    EXPECT_GT(cut.matches, 10u);
    EXPECT_LT(cut.matches, 1000u);
    EXPECT_EQ(cut.error, "match limit exceeded");
    // Once spent, every later search of the pattern fails at once.
    EXPECT_THROW(tight.find(subject, 0, Regex::Mode::Search), RegexError);
    // A fresh compilation has a fresh budget.
    Regex again("a", 0, {.steps = 500});
    EXPECT_TRUE(again.find(subject, 999, Regex::Mode::Search));
}

TEST(RegexBudget, ARunOutOfTimeEndsTheSearchesWithoutAMatch) {
    const CodePoints subject = letters(1 << 14, 'a');
    int asked = 0;
    Regex regex("a(?=.*q)|a", 0, {.mayContinue = [&asked] { return ++asked < 3; }});
    const WalkOutcome outcome = walk(regex, subject);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(outcome.error, "");
    // Each search scans the rest of the text: three questions come within
    // the first few matches.
    EXPECT_LT(outcome.matches, 10u);
    EXPECT_FALSE(regex.find(subject, 0, Regex::Mode::Search));
    EXPECT_EQ(asked, 3);
}

}  // namespace
