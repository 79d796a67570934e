// The texts Toolnest builds, checked on their own: header lookup, command
// lookup, byte counts and the confirmation text.
#include <gtest/gtest.h>

#include "toolnest/commands.h"
#include "toolnest/platform_services.h"
#include "toolnest/request_text.h"
#include "toolnest/responses.h"

namespace {

using namespace toolnest;

// Names match without case, and only the whole name before the colon counts, which is why IDX is
// no match. Spaces and tabs are trimmed from the value, and the first of repeated headers wins. A
// line without a colon gives no value. The search stops at the empty line. Only CRLF ends a line,
// so a lone LF hides the next header and a lone CR stays in the value. A last line without CRLF,
// or a first line that is no start line, is still read.
TEST(ToolnestHeaders, LookupFollowsTheLineRules) {
    struct Case {
        std::string request;
        const char* name;
        std::optional<std::string> value;
    };
    const std::vector<Case> cases = {
        {"GET PLUGIN/2.0M\r\nID: version\r\n\r\n", "ID", "version"},
        {"GET PLUGIN/2.0M\r\nid:  \t version \t\r\n\r\n", "ID", "version"},
        {"GET PLUGIN/2.0M\r\nIDX: a\r\nID: b\r\n\r\n", "ID", "b"},
        {"GET PLUGIN/2.0M\r\nID: a\r\nID: b\r\n\r\n", "ID", "a"},
        {"GET PLUGIN/2.0M\r\nID:\r\n\r\n", "ID", ""},
        {"GET PLUGIN/2.0M\r\nID\r\n\r\n", "ID", std::nullopt},
        {"GET PLUGIN/2.0M\r\n\r\nID: after\r\n", "ID", std::nullopt},
        {"GET PLUGIN/2.0M\r\nSender: a\nID: x\r\n\r\n", "ID", std::nullopt},
        {"GET PLUGIN/2.0M\r\nID: last", "ID", "last"},
        {"ID: first line\r\n", "ID", "first line"},
        {"GET PLUGIN/2.0M\r\nSender: a\rb\r\n\r\n", "Sender", "a\rb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(header_value(c.request, c.name), c.value) << testing::PrintToString(c.request);
}

// Ids match in any case, while the English and Japanese labels must match exactly. An empty text
// or one trailing space finds nothing.
TEST(ToolnestCommands, IdsFoldCaseLabelsMatchExactly) {
    struct Case {
        const char* text;
        const char* id;
    };
    const std::vector<Case> cases = {
        {"empty_recycle_bin", "empty_recycle_bin"},
        {"EMPTY_RECYCLE_BIN", "empty_recycle_bin"},
        {"Empty Recycle Bin", "empty_recycle_bin"},
        {"ゴミ箱の中身を消去", "empty_recycle_bin"},
        {"empty recycle bin", nullptr},
        {"Cancel", "cancel"},
        {"キャンセル", "cancel"},
        {"", nullptr},
        {"repair_icon ", nullptr},
    };
    for (const Case& c : cases) {
        const CommandSpec* row = find_command(c.text);
        if (c.id == nullptr)
            EXPECT_EQ(row, nullptr) << c.text;
        else
            EXPECT_STREQ(row ? row->id : "(none)", c.id) << c.text;
    }
}

TEST(ToolnestBytes, KilobytesRoundUp) {
    const std::vector<std::pair<uint64_t, uint64_t>> cases = {
        {0, 0}, {1, 1}, {1023, 1}, {1024, 1}, {1025, 2}, {2048, 2}, {UINT64_MAX, UINT64_MAX / 1024 + 1}};
    for (const auto& [bytes, kilobytes] : cases) EXPECT_EQ(kilobytes_of(bytes), kilobytes) << bytes;
}

TEST(ToolnestBytes, FileSizeStyle) {
    // Units step by 1000, not 1024. Halves round up, so 1499 gives 1 KB and 1500 gives 2 KB, and
    // 999500 rolls over into 1 MB. Zero has its own wording.
    const std::vector<std::pair<uint64_t, std::string>> cases = {
        {0, "Zero KB"},       {1, "1 byte"},        {999, "999 bytes"},
        {1000, "1 KB"},       {1499, "1 KB"},       {1500, "2 KB"},
        {999499, "999 KB"},   {999500, "1 MB"},     {1260000, "1.3 MB"},
        {1000000, "1 MB"},    {2500000000, "2.5 GB"}, {1234567890123, "1.23 TB"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(format_byte_count(bytes), text) << bytes;
}

TEST(ToolnestTexts, ConfirmationNamesCountAndSize) {
    EXPECT_EQ(confirmation_text(3, 12288),
              "~/.Trash 内の 3 件（12 KB）を完全に削除します。この操作は取り消せません。");
}

TEST(ToolnestTexts, EchoedValuesCannotStartALine) {
    // CR and LF each become one space, so CRLF becomes two: "c\r\nd" gives "c  d".
    EXPECT_EQ(header_safe("a\rb\nc\r\nd"), "a b c  d");
}

}  // namespace
