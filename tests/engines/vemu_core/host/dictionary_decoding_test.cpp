/*
 * Table-driven checks of the dictionary decoding helpers: isValidUTF8 judges byte structure,
 * decodeContent chooses a charset from the byte-order mark, the declared name and the content,
 * normalizeEncodingName folds charset names, and convertWithIconv converts to UTF-8 or gives
 * nullopt. Each failed expectation prints its input or case name.
 */
#include "host/dictionary_decoding.h"

#include <gtest/gtest.h>

namespace {

// Only lead and continuation structure counts: over-long forms, surrogates and values above
// U+10FFFF pass, while a stray continuation byte, a five-byte lead, 0xFF or a sequence cut short
// fails.
TEST(IsValidUtf8, ChecksLeadAndContinuationBytesOnly) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},
        {"plain", true},
        {"\xC3\xA9", true},
        {"\xE3\x81\x82", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xC0\x80", true},          // over-long, not looked for
        {"\xED\xA0\x80", true},      // surrogate, not looked for
        {"\xF7\xBF\xBF\xBF", true},  // above U+10FFFF, not looked for
        {"\x80", false},
        {"\xBF", false},
        {"\xF8\x88\x80\x80\x80", false},
        {"\xFF", false},
        {"\xC3", false},
        {"\xE3\x81", false},
        {"\xC3\x41", false},
        {"a\xE3\x81\xC3\xA9", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(isValidUTF8(text), valid) << testing::PrintToString(text);
}

// Runs of ASCII are skipped eight bytes at a time: a sequence that starts,
// ends or breaks at any offset around such a run is judged the same.
TEST(IsValidUtf8, JudgesSequencesAtEveryOffsetAfterAscii) {
    const std::vector<std::pair<std::string, bool>> tails = {
        {"\xE3\x81\x82", true}, {"\xF0\x9F\x98\x80z", true}, {"\xE3\x81", false},
        {"\x80" "zyxwvuts", false}, {"\xC3\x41", false},          {"", true},
    };
    // Runs of 0 to 17 ASCII bytes put the tail before, at and after the eight- and sixteen-byte
    // steps; ascii % 9 trailing 'b's vary the end as well, for example 17 'a's, the tail, then 8
    // 'b's.
    for (size_t ascii = 0; ascii <= 17; ++ascii) {
        for (const auto& [tail, valid] : tails) {
            const std::string text = std::string(ascii, 'a') + tail + std::string(ascii % 9, 'b');
            EXPECT_EQ(isValidUTF8(text), valid) << ascii << " " << testing::PrintToString(tail);
        }
    }
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    const char* charset;
    std::string expected;
};

TEST(DecodeContent, PicksTheCharsetByMarkDeclarationAndContent) {
    const std::string cp932 = "\x82\xA0";     // HIRAGANA A in CP932
    const std::string utf8 = "\xE3\x81\x82";  // the same in UTF-8
    const std::string invalid = "\x82\xFF";   // valid in neither
    // A full mark is dropped and wins over the declared name, bytes valid in neither charset come
    // back unchanged, a declared UTF-8 or CP932 that the content contradicts gives way to the
    // other when that one fits, and names are matched in many spellings.
    const std::vector<DecodeCase> cases = {
        {"mark only", "\xEF\xBB\xBF", "CP932", ""},
        {"mark then raw bytes", "\xEF\xBB\xBF" + invalid, "auto", invalid},
        {"short mark is no mark", "\xEF\xBB", "utf-8", "\xEF\xBB"},
        {"auto UTF-8", utf8, "auto", utf8},
        {"auto CP932", cp932, "", utf8},
        {"auto invalid", invalid, "default", invalid},
        {"UTF-8 declared, CP932 content", cp932, "UTF8", utf8},
        {"UTF-8 declared, invalid content", invalid, "utf_8", invalid},
        {"CP932 declared, UTF-8 content", utf8, "windows-31j", utf8},
        {"CP932 declared, CP932 content", cp932, "MS932", utf8},
        {"CP932 declared, invalid content", invalid, "sjis", invalid},
        {"ASCII declared CP932 keeps the backslash", "a\\~", "Shift_JIS", "a\\~"},
        {"full-width tilde as CP932", "\x81\x60", "shift-jis", "\xEF\xBD\x9E"},
        {"GBK", "\xC4\xE3", "gb2312", "\xE4\xBD\xA0"},
        {"Big5", "\xA4\xA4", "big5", "\xE4\xB8\xAD"},
        {"UHC", "\xC7\xD1", "euc-kr", "\xED\x95\x9C"},
        {"GB18030", "\x81\x30\x81\x30", "GB18030", "\xC2\x80"},
        {"unknown name falls back to detection", cp932, "EUC-JP", utf8},
    };
    for (const DecodeCase& c : cases)
        EXPECT_EQ(decodeContent(c.bytes, c.charset, "t.dic"), c.expected) << c.name;
}

// Case, spacing and separators are folded, so " utf - 8 " becomes UTF-8; ISO-2022-JP and the empty
// name both give AUTO.
TEST(NormalizeEncodingName, FoldsLikeTheBuiltinTable) {
    EXPECT_EQ(normalizeEncodingName("Shift_JIS"), "CP932");
    EXPECT_EQ(normalizeEncodingName(" utf - 8 "), "UTF-8");
    EXPECT_EQ(normalizeEncodingName("KS_C_5601-1987"), "CP949");
    EXPECT_EQ(normalizeEncodingName("ISO-2022-JP"), "AUTO");
    EXPECT_EQ(normalizeEncodingName(""), "AUTO");
}

// Empty input converts to an empty string rather than failing; a lone CP932 lead byte or an
// unknown charset gives nullopt.
TEST(ConvertWithIconv, FailsWithoutTouchingAnythingOnInvalidInput) {
    EXPECT_EQ(convertWithIconv("\x82\xA0", "CP932"), std::optional<std::string>("\xE3\x81\x82"));
    EXPECT_EQ(convertWithIconv("\x82", "CP932"), std::nullopt);
    EXPECT_EQ(convertWithIconv("x", "NO-SUCH-CHARSET"), std::nullopt);
    EXPECT_EQ(convertWithIconv("", "CP932"), std::optional<std::string>(""));
}

}  // namespace
