// The utility commands Toolnest offers, and what each answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace toolnest {

struct CommandSpec {
    const char* id;
    const char* label_ja;
    const char* label_en;
    uint64_t destructive;
};

inline constexpr CommandSpec k_commands[] = {
    {"repair_icon", "アイコン表示修復", "Repair Icon Cache", 0},
    {"empty_recycle_bin", "ゴミ箱の中身を消去", "Empty Recycle Bin", 1},
    {"delete_tmpfile", "一時ファイル削除", "Delete Temp File", 1},
    {"exit_windows", "Windowsの終了オプション", "Exit Windows", 0},
    {"empty_recent_explorer", "最近使ったファイル消去", "Empty Recent Files", 1},
    {"cancel", "キャンセル", "Cancel", 0},
};

inline constexpr const char* k_version = "Toolnest/1.4";

// The first row whose id equals `text` ASCII case-insensitively, or whose
// Japanese or English label equals it exactly.
const CommandSpec* find_command(std::string_view text);

// What a command other than empty_recycle_bin answers; `row` is null when
// no command was found.
struct CommandResult {
    int status;
    std::string message;
    std::string script;
};
CommandResult result_for_command(const CommandSpec* row);

}  // namespace toolnest
