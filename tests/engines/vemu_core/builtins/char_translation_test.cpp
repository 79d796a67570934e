#include "builtins/char_translation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint32_t> points(std::u32string_view s) {
    return std::vector<uint32_t>(s.begin(), s.end());
}

TEST(CharacterSet, RangesEscapesAndLiteralDashes) {
    struct Case {
        const char* set;
        std::u32string expected;
    };
    const Case cases[] = {
        {"a-e", U"abcde"},
        {"-a", U"-a"},
        {"a-", U"a-"},
        {"-", U"-"},
        {"a-a", U"a"},
        {"c-a", U""},
        {"xc-a", U"x"},
        {"a-c-e", U"abcde"},   // the end of one range starts the next
        {"\\-", U"-"},
        {"\\\\", U"\\"},
        {"a\\-c", U"a-c"},
        {"\\0\\a\\b\\e\\f\\n\\r\\t\\v", std::u32string(U"\0\a\b\x1b\f\n\r\t\v", 9)},
        {"\\q\\", U"q\\"},
        {"a-\\n", U"n"},       // the range a..\ is empty; the n counts alone
        {"!-#", U"!\"#"},
        {"\xE3\x81\x82-\xE3\x81\x84", U"\u3042\u3043\u3044"},
        {"\xFF", U"\u00ff"},   // a stray byte is its own code point
        {"", U""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expandCharacterSet(c.set), points(c.expected)) << c.set;
}

TEST(CharacterSet, ARangeAddsAtMost256CodePoints) {
    const std::vector<uint32_t> wide = expandCharacterSet("\xC4\x80-\xE3\x80\x80");  // U+0100-U+3000
    ASSERT_EQ(wide.size(), kMaxTranslationRange);
    EXPECT_EQ(wide.front(), 0x100u);
    EXPECT_EQ(wide.back(), 0x1FFu);
    EXPECT_EQ(expandCharacterSet("\x01-\xC4\x80").size(), 256u);  // U+0001-U+0100
}

TEST(CharacterTranslation, MapsDeletesAndRepeatsTheLastTarget) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* expected;
    };
    const Case cases[] = {
        {"hello", "a-z", "A-Z", "HELLO"},
        {"abc", "abc", "x", "xxx"},
        {"abc", "b", "", "ac"},
        {"abc", "c-a", "x", "abc"},
        {"abca", "aa", "xy", "xbcx"},  // the first position of a repeated source wins
        {"ab", "ab", "xyz", "xy"},
        {"a\xFF", "\xFF", "b", "ab"},
        {"\xFF", "x", "y", "\xC3\xBF"},  // untouched stray bytes come back re-encoded
        {"", "a", "b", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(translateCharacters(c.text, c.from, c.to), c.expected) << c.text << c.from;
}

}  // namespace
