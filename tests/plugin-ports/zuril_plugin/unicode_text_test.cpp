/*
 * Tests the text helpers: strict UTF-8 decoding and encoding, UTF-16 length, which characters
 * count as white space and which as line breaks, trimming, splitting at line breaks, and full
 * upper and lower case mapping.
 */
#include "zuril_plugin/unicode_text.h"

#include <gtest/gtest.h>

#include "zuril_plugin/unicode_case.h"

namespace tavra::zuril {
namespace {

TEST(StrictUtf8, AcceptsWellFormedTextAndRefusesEveryMalformedForm) {
    struct Case {
        std::string bytes;
        std::optional<std::u32string> expected;
    };
    // Every malformed form gives nullopt rather than a replacement character: overlong encodings,
    // surrogates, values above U+10FFFF, stray or missing continuation bytes, and a byte never
    // used in UTF-8.
    const Case cases[] = {
        {"", U""},
        {"a\x7f", U"a\x7f"},
        {"\xc3\xa9\xe6\x97\xa5\xf0\x9f\x8e\xb5", U"\u00e9\u65e5\U0001F3B5"},
        {"\xf4\x8f\xbf\xbf", U"\U0010FFFF"},
        {"\xc0\xaf", std::nullopt},              // overlong slash
        {"\xe0\x80\xaf", std::nullopt},          // overlong in three bytes
        {"\xed\xa0\x80", std::nullopt},          // surrogate
        {"\xf4\x90\x80\x80", std::nullopt},      // above U+10FFFF
        {"\x80", std::nullopt},                  // stray continuation
        {"\xe6\x97", std::nullopt},              // cut short
        {"\xe6\x41\xa5", std::nullopt},          // lead without continuation
        {"\xff", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeUtf8Strictly(c.bytes), c.expected) << ::testing::PrintToString(c.bytes);
    }
}

TEST(StrictUtf8, EncodesBackToTheSameBytes) {
    const std::string text = "a\xc3\xa9\xe6\x97\xa5\xf0\x9f\x8e\xb5";
    EXPECT_EQ(encodeUtf8(*decodeUtf8Strictly(text)), text);
}

TEST(Utf16Length, CountsCharactersOutsideTheBasicPlaneTwice) {
    EXPECT_EQ(utf16Length(""), 0u);
    EXPECT_EQ(utf16Length("abc"), 3u);
    EXPECT_EQ(utf16Length("\xc3\xa9\xe6\x97\xa5"), 2u);
    // A four-byte character plus x counts 3, because the character needs a surrogate pair.
    EXPECT_EQ(utf16Length("\xf0\x9f\x8e\xb5x"), 3u);
}

TEST(CharacterClasses, WhiteSpaceIsTabAndSpaceSeparatorsOnly) {
    for (const char32_t c : {U'\t', U' ', U'\u00a0', U'\u1680', U'\u2000', U'\u200a', U'\u202f',
                             U'\u205f', U'\u3000'}) {
        EXPECT_TRUE(isWhiteSpace(c)) << static_cast<uint32_t>(c);
    }
    // White space leaves out line breaks, VT, FF, NEL, the zero-width space and NUL, so trimming
    // never removes them.
    for (const char32_t c : {U'\n', U'\r', U'\v', U'\f', U'\u0085', U'\u200b', U'\u2028', U'a', U'\0'}) {
        EXPECT_FALSE(isWhiteSpace(c)) << static_cast<uint32_t>(c);
    }
}

TEST(CharacterClasses, LineBreaksAreTheSevenNewlineCharacters) {
    for (const char32_t c : {U'\n', U'\v', U'\f', U'\r', U'\u0085', U'\u2028', U'\u2029'}) {
        EXPECT_TRUE(isLineBreak(c)) << static_cast<uint32_t>(c);
    }
    // U+001C to U+001E are not line breaks here, although they are separators in some definitions.
    for (const char32_t c : {U'\t', U' ', U'\u00a0', U'\u001c', U'\u001e'}) {
        EXPECT_FALSE(isLineBreak(c)) << static_cast<uint32_t>(c);
    }
}

TEST(TextShaping, TrimsWhiteSpaceButNotLineBreaks) {
    EXPECT_EQ(trimWhiteSpace(U" \t\u3000 value\u00a0x \u2003"), U"value\u00a0x");
    EXPECT_EQ(trimWhiteSpace(U"\nvalue\n"), U"\nvalue\n");
    EXPECT_EQ(trimWhiteSpace(U" \t "), U"");
}

TEST(TextShaping, SplitsAtEveryLineBreakCharacter) {
    const std::vector<std::u32string_view> expected{U"a", U"", U"b", U"c", U"d", U"e", U"f", U"g", U""};
    // CR LF splits twice, leaving an empty piece between a and b, and the trailing LF leaves an
    // empty last piece.
    EXPECT_EQ(splitAtLineBreaks(U"a\r\nb\vc\fd\u0085e\u2028f\u2029g\n"), expected);
    EXPECT_EQ(splitAtLineBreaks(U""), std::vector<std::u32string_view>{U""});
}

TEST(CaseMapping, UpperCasesWholeTextsIncludingExpandingLetters) {
    struct Case {
        std::u32string text;
        std::u32string upper;
    };
    // Upper casing may lengthen text: ß becomes SS, the fi ligature becomes FI, and a Greek letter
    // with iota subscript gains a capital iota.
    const Case cases[] = {
        {U"neo", U"NEO"},
        {U"Mid1", U"MID1"},
        {U"\u00e9t\u00e9", U"\u00c9T\u00c9"},
        {U"stra\u00dfe", U"STRASSE"},
        {U"\ufb01le", U"FILE"},
        {U"\u1fb3", U"\u0391\u0399"},
        {U"\u1f80", U"\u1f08\u0399"},
        {U"\u0444\u0430\u0439\u043b", U"\u0424\u0410\u0419\u041b"},
        {U"\uff4d\uff49\uff44", U"\uff2d\uff29\uff24"},
        {U"\u65e5\u672c", U"\u65e5\u672c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toUpperCase(c.text), c.upper) << encodeUtf8(c.text);
    }
}

TEST(CaseMapping, LowerCasesHeaderNames) {
    EXPECT_EQ(toLowerCase(U"ID"), U"id");
    EXPECT_EQ(toLowerCase(U"iD"), U"id");
    EXPECT_EQ(toLowerCase(U"\u00c4rger-\u0391"), U"\u00e4rger-\u03b1");
    EXPECT_EQ(toLowerCase(U"\u0130D"), U"i\u0307d");
}

}  // namespace
}  // namespace tavra::zuril
