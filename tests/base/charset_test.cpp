/*
 * Tests the charset-name helpers. normalizeEncodingNameVM folds a name and maps each known alias
 * to one canonical name, or to AUTO. foldCharsetName does the folding alone. iconvCharsetName
 * gives a converter name or nothing. charsetTextToId and charsetIdToText map between names and
 * numeric ids. Each test runs a table of inputs and expected outputs in a loop.
 */
#include "base/charset.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(CharsetNames, FoldingMapsEveryAliasToItsCanonicalName) {
    // Folding happens before lookup, so case, hyphens, underscores and spaces do not matter; a
    // tab, an extra suffix or an empty name gives AUTO.
    const std::pair<const char*, const char*> cases[] = {
        {"utf8", "UTF-8"},          {"UTF-8", "UTF-8"},       {"utf_8", "UTF-8"},
        {"U T F 8", "UTF-8"},       {"Shift_JIS", "CP932"},   {"shift-jis", "CP932"},
        {"shiftjis", "CP932"},      {"SJIS", "CP932"},        {"cp932", "CP932"},
        {"CP-932", "CP932"},        {"Windows-31J", "CP932"}, {"windows31j", "CP932"},
        {"MS932", "CP932"},         {"MS_Kanji", "CP932"},    {"Big5", "CP950"},
        {"cp950", "CP950"},         {"windows-950", "CP950"}, {"x-big5", "CP950"},
        {"GB2312", "CP936"},        {"gbk", "CP936"},         {"cp936", "CP936"},
        {"windows-936", "CP936"},   {"EUC-CN", "CP936"},      {"x-gbk", "CP936"},
        {"GB18030", "GB18030"},     {"gb-18030", "GB18030"},  {"EUC-KR", "CP949"},
        {"cp949", "CP949"},         {"windows-949", "CP949"}, {"UHC", "CP949"},
        {"KSC_5601-1987", "CP949"}, {"ks_c_5601", "CP949"},   {"", "AUTO"},
        {"auto", "AUTO"},           {"default", "AUTO"},      {"utf8n", "AUTO"},
        {"EUC-JP", "AUTO"},         {"ISO-2022-JP", "AUTO"},  {"latin1", "AUTO"},
        {"utf8\t", "AUTO"},         {"shift_jis2", "AUTO"},
    };
    for (const auto& [name, canonical] : cases) {
        // Quoting the name makes blanks at either end visible in a failure message.
        EXPECT_EQ(normalizeEncodingNameVM(name), canonical) << '"' << name << '"';
    }
}

TEST(CharsetNames, FoldLowerCasesAsciiAndDropsSeparators) {
    EXPECT_EQ(foldCharsetName("EUC-JP"), "eucjp");
    // Only ASCII letters are lowered and only hyphen, underscore and space are dropped, so "-_ "
    // folds to the empty string.
    EXPECT_EQ(foldCharsetName(" Shift_JIS - 2004 "), "shiftjis2004");
    EXPECT_EQ(foldCharsetName("UTF8\t\xC3\x89"), "utf8\t\xC3\x89");  // tabs and non-ASCII kept
    EXPECT_EQ(foldCharsetName("-_ "), "");
}

TEST(CharsetNames, IconvNamesAreCanonicalOrNothing) {
    // Unlike normalizeEncodingNameVM, EUC-JP and ISO-2022-JP get names here, while AUTO, empty and
    // unknown names give nullopt.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"Shift_JIS", "CP932"},
        {"sjis", "CP932"},
        {"utf-8", "UTF-8"},
        {"big5", "CP950"},
        {"EUC-JP", "EUC-JP"},
        {"euc_jp", "EUC-JP"},
        {"ISO-2022-JP", "ISO-2022-JP"},
        {"iso 2022 jp", "ISO-2022-JP"},
        {"gbk", "CP936"},
        {"uhc", "CP949"},
        {"AUTO", std::nullopt},
        {"", std::nullopt},
        {"latin1", std::nullopt},
        {"UTF-16", std::nullopt},
        {"jis", std::nullopt},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(iconvCharsetName(name), expected) << '"' << name << '"';
    }
}

TEST(CharsetNames, TextToIdLowerCasesOnly) {
    // Case is ignored but separators are not folded: "shiftjis", "utf_8" and " utf-8" give 0, and
    // "ms932" gives 0 even though "cp932" maps.
    const std::pair<const char*, int32_t> cases[] = {
        {"UTF-8", 65001}, {"utf8", 65001},        {"Shift_JIS", 932},   {"shift-jis", 932},
        {"SJIS", 932},    {"cp932", 932},         {"Windows-31J", 932}, {"EUC-JP", 20932},
        {"eucjp", 20932}, {"ISO-2022-JP", 50220}, {"JIS", 50220},       {"US-ASCII", 20127},
        {"ascii", 20127}, {"shiftjis", 0},        {"utf_8", 0},         {"ms932", 0},
        {"", 0},          {" utf-8", 0},
    };
    for (const auto& [name, id] : cases) {
        EXPECT_EQ(charsetTextToId(name), id) << '"' << name << '"';
    }
}

TEST(CharsetNames, IdToTextFallsBackToUtf8) {
    // Each mapped id gives one name; any other id, zero and negatives included, gives "UTF-8".
    const std::pair<int32_t, const char*> cases[] = {
        {932, "Shift_JIS"}, {20127, "US-ASCII"}, {20932, "EUC-JP"}, {50220, "ISO-2022-JP"},
        {65001, "UTF-8"},   {1252, "UTF-8"},     {0, "UTF-8"},      {-932, "UTF-8"},
    };
    for (const auto& [id, name] : cases) {
        EXPECT_EQ(charsetIdToText(id), name) << id;
    }
}

}  // namespace
