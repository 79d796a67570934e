// The regular-expression built-ins against the standard library's
// ECMAScript engine over wide characters: for patterns that engine accepts,
// searches, whole matches, the walk over every match and replacements give
// the same groups, positions and texts. (One known difference is left out:
// a back-reference to a group that took no part matches the empty text, as
// ECMAScript has it, where the standard library's engine fails; the
// language cases cover it.)
// GCC's uninitialised-use analysis reports a false positive inside the
// standard engine's templates when built with the sanitizers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "base/utf8.h"
#include "builtins/registry.h"
#include "vm/vm.h"

namespace {

// Each decoded code point becomes one wide character by a plain cast, so positions and lengths
// from the standard engine count code points, the same unit the built-ins report.
std::wstring wide(const std::string& utf8) {
    std::wstring out;
    for (uint32_t c : decodeUtf8(utf8))
        out.push_back(static_cast<wchar_t>(c));
    return out;
}

// Turns the standard engine's wide texts back into UTF-8, one code point per wide character, so
// they compare directly with the strings the built-ins answer.
std::string narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text)
        appendUtf8(out, static_cast<uint32_t>(c));
    return out;
}

// Texts, positions and lengths in code points, one entry per group or match.
struct Groups {
    std::vector<std::string> texts;
    std::vector<int64_t> positions;
    std::vector<int64_t> lengths;
    // The defaulted equality compares all three vectors element by element, so a case passes only
    // when every text, position and length agrees.
    bool operator==(const Groups&) const = default;
};

// Lets gtest print a failing Groups as [text@position+length] entries, indexed by the number of
// texts.
std::ostream& operator<<(std::ostream& out, const Groups& g) {
    for (size_t i = 0; i < g.texts.size(); ++i)
        out << "[" << g.texts[i] << "@" << g.positions[i] << "+" << g.lengths[i] << "]";
    return out;
}

// A group that took no part is recorded as empty text with position -1 and length -1; the
// built-ins' match state is expected to report exactly these values for such a group.
void add(Groups& g, const std::wsmatch& m, size_t i) {
    g.texts.push_back(m[i].matched ? narrow(m[i].str()) : "");
    g.positions.push_back(m[i].matched ? m.position(i) : -1);
    g.lengths.push_back(m[i].matched ? m.length(i) : -1);
}

// Index 0 is the whole match and the capture groups follow in order, the same layout the RE_GET*
// arrays are compared against.
Groups allGroups(const std::wsmatch& m) {
    Groups g;
    for (size_t i = 0; i < m.size(); ++i)
        add(g, m, i);
    return g;
}

// The getters take no arguments and read whatever match state the last regex built-in left in this
// VM.
std::vector<Value> elements(VM& vm, const char* builtin) {
    return vm.callBuiltin(builtin, {}).asArray();
}

// Joins the three getter arrays into one Groups, so a search is checked as a whole against
// allGroups of the standard result.
Groups matchState(VM& vm) {
    Groups g;
    for (const Value& v : elements(vm, "RE_GETSTR"))
        g.texts.push_back(v.asString());
    for (const Value& v : elements(vm, "RE_GETPOS"))
        g.positions.push_back(v.asInt64());
    for (const Value& v : elements(vm, "RE_GETLEN"))
        g.lengths.push_back(v.asInt64());
    return g;
}

// options is a bit set: bit 1 means case-insensitive and bit 2 multiline, given unchanged to
// vm.regexOption and mapped to standard flags by standardRegex.
struct Case {
    const char* pattern;
    const char* subject;
    int32_t options = 0;
};

// For example, options 2 adds multiline, so "^b" on "a\nb" can match at position 2 after the
// newline instead of failing.
std::wregex standardRegex(const Case& c) {
    auto flags = std::regex_constants::ECMAScript;
    if (c.options & 1) flags |= std::regex_constants::icase;
    if (c.options & 2) flags |= std::regex_constants::multiline;
    return std::wregex(wide(c.pattern), flags);
}

// Built once and shared by all four tests; it spans optional and repeated groups, lazy
// quantifiers, back-references, lookahead, classes, anchors with options, non-ASCII text and empty
// matches.
const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"(x)?b", "abc"},
        {"(\\d+)-(\\d+)", "on 2024-05-17"},
        {"a+?b", "aaab"},
        {"(a|ab)(c|bcd)(d*)", "abcd"},
        {"(a*)+b", "aab"},
        {"(a)|(b)", "b"},
        {"(?:x(y))+", "xyxy"},
        {"(\\w+)\\s(\\w+)", "hello big world"},
        {"\\bfoo\\b", "a foo."},
        {"\\Bo", "foo"},
        {"(ab)\\1", "xababab"},
        {"q(?=u)", "quit"},
        {"q(?!u)\\w", "quit qat"},
        {"[^a-c]+", "abcdef"},
        {"[\\d\\s]+", "a1 2b"},
        {"[\\-\\]]", "x]"},
        {"a{2,3}", "aaaa"},
        {"a{2,}?", "aaaa"},
        {".+", "ab\ncd"},
        {"^b", "a\nb", 2},
        {"a$", "a\nb", 2},
        {"^", "ab"},
        {"$", "ab"},
        {"B(c)", "abC", 1},
        {"[a-z]+", "ABC def", 1},
        {"\\x41\\u3042", "zA\xe3\x81\x82"},
        {"\xe3\x81\x84(.)", "\xe3\x81\x82\xe3\x81\x84\xe3\x81\x86"},
        {"", "abc"},
        {"x*", "axxb"},
        {"a|", "ab"},
        {"(?=(a+))a*b\\1", "baaabac"},
        {"[[:alpha:]]+", "12abc3"},
        {"(\\d{1,2}):(\\d{2})", "at 9:05 or 10:30"},
        {"^\\s*$", "a\n  \nb", 2},
        {"a.c", "a\rc a\tc"},
        {"(a|b)*c", "ababx abc"},
    };
    return table;
}

// RE_SEARCH or RE_MATCH against the standard function that finds the same
// kind of match.
template <typename StandardFind>
void expectSameFinds(const char* builtin, StandardFind standardFind) {
    for (const Case& c : cases()) {
        // A fresh VM per case keeps match state from one case out of the next.
        VM vm{&registerAllBuiltins};
        vm.regexOption = c.options;
        const std::wstring subject = wide(c.subject);
        std::wsmatch m;
        const bool found = standardFind(subject, m, standardRegex(c));
        EXPECT_EQ(vm.callBuiltin(builtin, {Value(c.subject), Value(c.pattern)}).asInt(),
                  found ? 1 : 0)
            << builtin << " " << c.pattern << " on " << c.subject;
        // When nothing is found the getters must answer empty arrays, hence the empty Groups.
        EXPECT_EQ(matchState(vm), found ? allGroups(m) : Groups{}) << builtin << " " << c.pattern;
    }
}

TEST(RegexDialect, SearchesAgreeWithTheStandardEngine) {
    expectSameFinds("RE_SEARCH", [](const std::wstring& s, std::wsmatch& m, const std::wregex& re) {
        // regex_search takes the leftmost match anywhere in the text, the kind RE_SEARCH finds.
        return std::regex_search(s, m, re);
    });
}

TEST(RegexDialect, WholeMatchesAgreeWithTheStandardEngine) {
    expectSameFinds("RE_MATCH", [](const std::wstring& s, std::wsmatch& m, const std::wregex& re) {
        // regex_match succeeds only when the pattern covers the whole subject, so for
        // "(\d+)-(\d+)" on "on 2024-05-17" both sides answer no match.
        return std::regex_match(s, m, re);
    });
}

TEST(RegexDialect, EveryMatchAgreesWithTheStandardIterator) {
    for (const Case& c : cases()) {
        VM vm{&registerAllBuiltins};
        vm.regexOption = c.options;
        const std::wstring subject = wide(c.subject);
        const std::wregex re = standardRegex(c);
        Groups expected;
        // Only group 0 of each match is kept, so after RE_GREP the getters are expected to hold
        // one entry per match rather than per group.
        for (std::wsregex_iterator it(subject.begin(), subject.end(), re), end; it != end; ++it)
            add(expected, *it, 0);
        // The iterator also yields empty matches, such as those of "x*" or "", so RE_GREP's count
        // must include them the same way.
        EXPECT_EQ(vm.callBuiltin("RE_GREP", {Value(c.subject), Value(c.pattern)}).asInt64(),
                  static_cast<int64_t>(expected.texts.size()))
            << c.pattern << " in " << c.subject;
        EXPECT_EQ(matchState(vm), expected) << c.pattern;
    }
}

TEST(RegexDialect, ReplacementsAgreeWithTheStandardFormat) {
    // Besides the usual $&, $1, $$, $` and $', these cover edge forms: a missing group ($9), two
    // digits ($10, $01), $0, a $ before a letter and a lone $, whose expected output is whatever
    // std::regex_replace makes of them.
    const char* formats[] = {"[$&]", "<$1|$2>", "$$", "$`", "$'", "$0", "$9", "$10", "$x", "$", "$01"};
    for (const Case& c : cases()) {
        for (const char* format : formats) {
            VM vm{&registerAllBuiltins};
            vm.regexOption = c.options;
            const std::wstring expected =
                std::regex_replace(wide(c.subject), standardRegex(c), wide(format));
            EXPECT_EQ(vm.callBuiltin("RE_REPLACE", {Value(c.subject), Value(c.pattern), Value(format)})
                          .asString(),
                      narrow(expected))
                << c.pattern << " in " << c.subject << " with " << format;
        }
    }
}

}  // namespace
