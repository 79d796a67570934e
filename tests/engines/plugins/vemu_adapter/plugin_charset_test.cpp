/*
 * Checks the adapter's charset helpers on their own. header finds the value of a named header line
 * in a PLUGIN text, and normalizeCharsetName folds charset spellings. codec converts text between
 * two charsets, or throws runtime_error with a short fixed message.
 */
#include "vemu_adapter/plugin_charset.h"
#include "support/plugin_test_texts.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using tavra::testing::kNipponCp932;
using tavra::testing::kNipponUtf8;
using tavra::vemu_adapter::codec;
using tavra::vemu_adapter::header;
using tavra::vemu_adapter::normalizeCharsetName;

// 日本 in UTF-8 and in CP932.

std::string errorOf(std::string_view text, std::string_view from, std::string_view to) {
    // Returns the runtime_error message, or "" when the conversion succeeded. Other exception
    // types are not caught.
    try {
        codec(text, from, to);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

TEST(PluginHeader, FindsTheFirstCompleteHeaderLineBeforeTheBlankLine) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"GET PLUGIN/2.0\r\nCharset: Shift_JIS\r\n\r\n", "Shift_JIS"},
        {"GET PLUGIN/2.0\r\ncharset: Shift_JIS\r\n\r\n", "Shift_JIS"},
        {"GET PLUGIN/2.0\r\nCHARSET:Shift_JIS\r\n\r\n", "Shift_JIS"},
        {"GET PLUGIN/2.0\r\nCharset: \t UTF-8 \r\n\r\n", "UTF-8 "},
        {"GET PLUGIN/2.0\r\nCharset : UTF-8\r\n\r\n", ""},
        {"GET PLUGIN/2.0\r\nCharset: A\r\nCharset: B\r\n\r\n", "A"},
        {"GET PLUGIN/2.0\r\nNo colon\r\nCharset: A\r\n\r\n", "A"},
        {"GET PLUGIN/2.0\r\nID: x\r\n\r\nCharset: A\r\n", ""},
        {"GET PLUGIN/2.0\r\nCharset: A", ""},
        {"Charset: A", ""},
        {"Charset: A\r\nID: x\r\n", ""},
        {"", ""},
    };
    // Traced from the cases: names match in any case, and blanks after the colon are skipped but
    // trailing ones are kept. A space before the colon fails to match, and the first match wins.
    // Nothing after the blank line counts, a line without CRLF is not a header, and the first line
    // is never one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(header(c.text, "Charset"), c.expected);
    }
    // No blank line is needed: a complete CRLF-ended line after the first is enough.
    EXPECT_EQ(header("X\r\nname: v\r\n", "NAME"), "v");
}

TEST(PluginCharsetName, FoldsShiftJisSpellingsAndTheEmptyName) {
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Shift_JIS", "CP932"},
        {"shift-jis", "CP932"},
        {"SJIS", "CP932"},
        {"", "utf-8"},
        {"UTF-8", "utf-8"},
        {"EUC-JP", "euc-jp"},
        {"Shift_JIS ", "shift_jis "},
        {"windows-31j", "windows-31j"},
    };
    // Shift_JIS spellings become CP932, the empty name becomes utf-8, and all other names are only
    // lowered. "Shift_JIS " keeps its blank and is not folded.
    for (const auto& c : cases)
        EXPECT_EQ(normalizeCharsetName(c.name), c.expected) << c.name;
}

TEST(PluginCodec, ConvertsBetweenCharsets) {
    EXPECT_EQ(codec(kNipponCp932, "Shift_JIS", "UTF-8"), kNipponUtf8);
    EXPECT_EQ(codec(kNipponUtf8, "UTF-8", "sjis"), kNipponCp932);
    EXPECT_EQ(codec(kNipponUtf8, "utf-8", "EUC-JP"), "\xc6\xfc\xcb\xdc");
    EXPECT_EQ(codec("", "UTF-8", "Shift_JIS"), "");
}

TEST(PluginCodec, EqualNamesPassTheTextUncheckedEvenWhenInvalid) {
    const std::string invalid = "GET \xff\xfe";
    // Names are compared after folding: "" and UTF-8 both become utf-8, and SJIS and Shift_JIS
    // both become CP932. Equal names return the text at once. "odd name" passes here even though
    // the name is refused when conversion is actually needed.
    EXPECT_EQ(codec(invalid, "", "UTF-8"), invalid);
    EXPECT_EQ(codec(invalid, "UTF-8", "utf-8"), invalid);
    EXPECT_EQ(codec(invalid, "SJIS", "Shift_JIS"), invalid);
    EXPECT_EQ(codec(invalid, "odd name", "ODD NAME"), invalid);
}

// The closing shift back to ASCII must end a text in a charset with states.
TEST(PluginCodec, StatefulTargetsGetTheirClosingSequence) {
    EXPECT_EQ(codec(kNipponUtf8, "UTF-8", "ISO-2022-JP"), "\x1b$BF|K\\\x1b(B");
    // With ASCII after the Japanese text, the shift back happens before "b", and nothing extra is
    // added at the end.
    EXPECT_EQ(codec("a" + kNipponUtf8 + "b", "UTF-8", "ISO-2022-JP"), "a\x1b$BF|K\\\x1b(Bb");
}

TEST(PluginCodec, RefusesUnknownOrUnsafeNamesAndBadBytes) {
    const struct {
        std::string text;
        const char* from;
        const char* to;
        const char* error;
    } cases[] = {
        {"x", "no-such-charset", "UTF-8", "unsupported charset"},
        {"x", "UTF-8", "no-such-charset", "unsupported charset"},
        // A blank or any other byte outside letters, digits and ._:- never
        // reaches the converter.
        {"x", "Shift_JIS ", "UTF-8", "unsupported charset"},
        {"x", "UTF-8", "ascii//TRANSLIT", "unsupported charset"},
        {"x", "UTF-8", "ascii//IGNORE", "unsupported charset"},
        {"x", "utf 8", "UTF-8", "unsupported charset"},
        {"\xff", "UTF-8", "Shift_JIS", "charset conversion failed"},
        {"\x93", "Shift_JIS", "UTF-8", "charset conversion failed"},
        {kNipponUtf8, "UTF-8", "ascii", "charset conversion failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(errorOf(c.text, c.from, c.to), c.error);
    }
    // Names made only of allowed characters, including ':' and '-', reach the converter and work.
    EXPECT_EQ(codec("abc", "UTF-8", "windows-31j"), "abc");
    EXPECT_EQ(codec("abc", "UTF-8", "iso_8859-1:1987"), "abc");
}

}  // namespace
