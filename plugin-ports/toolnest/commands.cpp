/*
 * Matches a user's text against the command table and maps the matched row to a status, a message
 * and a script that speaks it.
 */
#include "toolnest/commands.h"

#include <string>

#include "toolnest/request_text.h"

namespace toolnest {

namespace {

constexpr const char* kNotImplemented = "未対応の機能です。";
constexpr const char* kCancelled = "キャンセルしました。";
constexpr const char* kCancelScript = "\\h\\b[-1]\\u\\b[-1]\\e";
constexpr const char* kRepairIcon = "macOSではWindowsのアイコンキャッシュ修復は不要です。";
constexpr const char* kExitWindows = "Windows終了オプションはmacOS版では対象外です。";
constexpr const char* kRefusedDestructive =
    "安全のため、このWindows向け破壊的操作はTavra版では実行しません。";

std::string speak(const std::string& message) {
    return "\\h" + message + "\\e";
}

}  // namespace

// Rows are tried in table order, so the first match wins.
const CommandSpec* find_command(std::string_view text) {
    for (const CommandSpec& row : k_commands) {
        if (equals_ascii_case_insensitive(text, row.id) || text == row.label_ja ||
            text == row.label_en)
            return &row;
    }
    return nullptr;
}

CommandResult result_for_command(const CommandSpec* row) {
    if (row == nullptr) return {501, kNotImplemented, speak(kNotImplemented)};
    const std::string_view id = row->id;
    // cancel answers with its own fixed script, not a spoken message.
    if (id == "cancel") return {200, kCancelled, kCancelScript};
    if (id == "repair_icon") return {200, kRepairIcon, speak(kRepairIcon)};
    if (id == "exit_windows") return {200, kExitWindows, speak(kExitWindows)};
    // Destructive rows are refused with status 200 instead of being run; every row of k_commands
    // is caught by this line or an earlier one.
    if (row->destructive != 0) return {200, kRefusedDestructive, speak(kRefusedDestructive)};
    return {501, kNotImplemented, speak(kNotImplemented)};
}

}  // namespace toolnest
