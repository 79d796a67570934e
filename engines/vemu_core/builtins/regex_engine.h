// A compiled pattern of the regular-expression built-ins and its matching,
// on PCRE2 with 32-bit code units so that one unit is one code point and
// every offset counts code points. Matching is bounded: a search that needs
// more steps, backtracking depth or memory than the limits below throws
// RegexError instead of running for minutes or exhausting the stack; the
// steps of every search with one compiled pattern count together. Once the
// run that uses the pattern is out of time, searches find nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "builtins/regex_pattern.h"

using CodePoints = std::vector<uint32_t>;

// Bits of the script's option word (RE_OPTION); other bits are kept by the
// caller and ignored here.
inline constexpr int32_t kRegexCaseInsensitive = 1;
inline constexpr int32_t kRegexMultiline = 2;

// Steps of the matcher per match attempt at one starting point (PCRE2's own
// default).
inline constexpr uint32_t kRegexMatchLimit = 10'000'000;
// Pattern items entered during all the searches of one compiled pattern,
// that is of one built-in call, over every starting point they try:
// PCRE2's own limit starts afresh at each starting point, and RE_GREP,
// RE_REPLACE and RE_SPLIT search once per match, so a pattern that scans
// the rest of a long text from each place (as "(a|b)*c" or "a(?=.*q)" do)
// would otherwise take time quadratic in the text. A second or two of
// matching.
inline constexpr uint64_t kRegexCallStepLimit = 100'000'000;
// Pattern items entered between two questions whether the run may go on.
inline constexpr uint64_t kRegexStepsPerTimeCheck = 1024;
// Nested backtracking points per match attempt.
inline constexpr uint32_t kRegexDepthLimit = 1'000'000;
// Memory for backtracking per match attempt, in KiB (64 MiB).
inline constexpr uint32_t kRegexHeapLimitKiB = 64 * 1024;

// Where a group matched, in code points; absent when it took no part.
struct RegexSpan {
    size_t start = 0;
    size_t length = 0;
    size_t end() const { return start + length; }
};

// What the searches of one compiled pattern may spend together.
struct RegexLimits {
    uint64_t steps = kRegexCallStepLimit;
    // Asked every kRegexStepsPerTimeCheck steps when given: false ends the
    // search, and every later one, without a match.
    std::function<bool()> mayContinue = {};
};

class Regex {
public:
    enum class Mode {
        Search,            // the first match at or after the start
        Whole,             // the whole subject and nothing else
        NonEmptyAnchored,  // a non-empty match beginning exactly at the start
    };

    // Compiles a script pattern (UTF-8) with the script's option bits.
    // Throws RegexError when the pattern is not accepted.
    Regex(std::string_view pattern, int32_t optionBits, RegexLimits limits = {});
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // Matches from code point `start`; the text before it stays visible to
    // "\b", "^" in multi-line mode and lookbehinds. True on a match, whose
    // groups group() then reads. Throws RegexError when the step budget or
    // a limit of PCRE2 is reached.
    bool find(const CodePoints& subject, size_t start, Mode mode);

    // Group 0 (the whole match) and one per capturing group of the pattern.
    size_t groupCount() const { return groupCount_; }
    std::optional<RegexSpan> group(size_t i) const;

private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
    size_t groupCount_ = 0;
};

// The non-overlapping matches of a pattern over a subject, in order, as the
// standard library's match iterator walks them: after an empty match it
// first tries a non-empty one at the same place, then moves on by one code
// point; an empty match at the end is the last.
class MatchWalk {
public:
    MatchWalk(Regex& regex, const CodePoints& subject) : regex_(regex), subject_(subject) {}

    // Moves to the next match (then readable through the regex); false when
    // there is none. Throws RegexError when a limit is reached.
    bool next();

private:
    Regex& regex_;
    const CodePoints& subject_;
    bool started_ = false;
    bool done_ = false;
};
