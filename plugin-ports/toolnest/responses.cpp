/*
 * Builds each PLUGIN/2.0M answer Toolnest gives, choosing it in handle_request by the request's ID
 * header. Every answer starts with response_base and goes through finish_response, which adds the
 * closing empty line. Commands go through execute_response: empty_recycle_bin branches to a scan
 * of the trash, a confirmation alert on the main thread, the removal and a second scan, while
 * every other command is answered from result_for_command. No state is kept here; the last Sender
 * is passed in by the caller and becomes the Target line.
 */
#include "toolnest/responses.h"

#include <cstdio>

#include "toolnest/commands.h"
#include "toolnest/platform_services.h"
#include "toolnest/request_text.h"
#include "toolnest/trash.h"

namespace toolnest {

namespace {

constexpr const char* kCrLf = "\r\n";
// Shared by execute_response and empty_recycle_bin_response, so both command answers carry the
// same security level, marker and event.
constexpr const char* kResultHead = "SecurityLevel: local\r\nMarker: Toolnest PLUGIN Result\r\n"
                                    "Event: OnToolnestExecute\r\n";
constexpr const char* kTrashEmpty = "ゴミ箱は空です。";
constexpr const char* kTrashRefused = "ゴミ箱消去をキャンセルしました。";

// Any status other than 200, 204 and 400, such as the 501 sent for unknown GET requests, is
// reported as Not Implemented.
const char* reason_of(int status) {
    switch (status) {
        case 200: return "OK";
        case 204: return "No Content";
        case 400: return "Bad Request";
        default: return "Not Implemented";
    }
}

// Writes the value unchanged; text that comes from the request must pass through header_safe first
// so that it cannot add header lines.
void add_line(std::string& text, std::string_view name, std::string_view value) {
    text.append(name).append(": ").append(value).append(kCrLf);
}

// An empty sender gives no Target line at all rather than an empty one.
std::string target_lines(const std::string& last_sender) {
    if (last_sender.empty()) return "";
    return "Target: " + header_safe(last_sender) + kCrLf;
}

// The format may use one or two %zu; when it uses only one, the extra argument is ignored. The
// result holds at most 255 bytes.
std::string format_count(const char* format, size_t a, size_t b = 0) {
    char text[256];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

}  // namespace

std::string response_base(int status) {
    char line[64];
    std::snprintf(line, sizeof line, "PLUGIN/2.0M %d %s\r\n", status, reason_of(status));
    return std::string(line) + "Charset: UTF-8\r\n";
}

// Only adds CR LF when no empty line exists yet, so finishing twice is harmless; for example
// "...Charset: UTF-8\r\n" becomes "...Charset: UTF-8\r\n\r\n".
std::string finish_response(std::string text) {
    if (text.find("\r\n\r\n") == std::string::npos) text += kCrLf;
    return text;
}

std::string simple_response(int status) {
    return finish_response(response_base(status));
}

std::string version_response() {
    std::string text = response_base(200);
    add_line(text, "Value", k_version);
    return finish_response(std::move(text));
}

// One \q choice per command in k_commands order, each "label,id", so choosing it sends the id back
// as the choice's reference.
std::string menu_script() {
    std::string script = "\\h\\f[bold,true][機能選択]\\f[bold,false]\\n[half]";
    for (const CommandSpec& row : k_commands)
        script.append("\\n\\q[").append(row.label_ja).append(",").append(row.id).append("]");
    return script;
}

std::string menu_response() {
    std::string text = response_base(200);
    text += "SecurityLevel: local\r\nMarker: Toolnest PLUGIN Menu\r\n";
    add_line(text, "Script", menu_script());
    text += "Event: OnToolnestMenu\r\n";
    // Reference numbers follow the same k_commands order as the script's choices: the first
    // command is Reference0.
    size_t i = 0;
    for (const CommandSpec& row : k_commands) {
        char name[32];
        std::snprintf(name, sizeof name, "Reference%zu", i++);
        add_line(text, name, std::string(row.label_ja) + "," + row.id);
    }
    return finish_response(std::move(text));
}

std::string header_safe(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

std::string execute_response(const std::optional<std::string>& text, const std::string& last_sender) {
    // A missing header and an unknown name both leave row null; result_for_command is then given
    // null and decides the answer.
    const CommandSpec* row = text ? find_command(*text) : nullptr;
    if (row != nullptr && std::string_view(row->id) == "empty_recycle_bin")
        return empty_recycle_bin_response(last_sender);
    const CommandResult result = result_for_command(row);
    std::string answer = response_base(result.status) + kResultHead;
    // Reference0 is the known id, otherwise the received name with CR and LF blanked, otherwise
    // "unknown" when the header was missing.
    add_line(answer, "Reference0", row != nullptr ? row->id : text ? header_safe(*text) : "unknown");
    add_line(answer, "Reference1", result.message);
    add_line(answer, "Script", result.script);
    answer += target_lines(last_sender);
    return finish_response(std::move(answer));
}

std::string confirmation_text(size_t files, uint64_t bytes) {
    return "~/.Trash 内の " + std::to_string(files) + " 件（" + format_byte_count(bytes) +
           "）を完全に削除します。この操作は取り消せません。";
}

bool confirm_empty_user_trash(size_t files, uint64_t bytes) {
    // Starts as the second button, so only an explicit choice of the first button counts as
    // consent.
    int answer = k_second_button;
    const AlertSpec alert{"ゴミ箱の中身を消去しますか？", confirmation_text(files, bytes), "消去",
                          "キャンセル"};
    run_on_main_thread([&] { answer = run_modal_alert(alert); });
    return answer == k_first_button;
}

uint64_t kilobytes_of(uint64_t bytes) {
    // Rounds up: 1024 gives 1, 1025 gives 2, 0 gives 0.
    return bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
}

std::string empty_recycle_bin_response(const std::string& last_sender) {
    const std::string trash = user_trash_folder();
    const TrashScan before = scan_user_trash(trash);
    size_t removed_files = 0;
    uint64_t removed_bytes = 0;
    size_t failures = 0;
    std::string message;
    // No alert is shown for an empty trash; the empty and refused cases leave every count at zero.
    if (before.files == 0) {
        message = kTrashEmpty;
    } else if (!confirm_empty_user_trash(before.files, before.bytes)) {
        message = kTrashRefused;
    } else {
        failures = remove_trash_items(trash);
        const TrashScan after = scan_user_trash(trash);
        // The counts are differences of two scans, so they reflect what actually vanished; if
        // items arrived meanwhile (before 10, after 12) the count is clamped to 0 instead of
        // wrapping.
        removed_files = before.files > after.files ? before.files - after.files : 0;
        removed_bytes = before.bytes > after.bytes ? before.bytes - after.bytes : 0;
        message = failures == 0
                      ? format_count("%zu 件を削除しました。", removed_files)
                      : format_count("%zu 件を削除しました。%zu 件の削除に失敗しました。",
                                     removed_files, failures);
    }
    std::string answer = response_base(200) + kResultHead;
    add_line(answer, "Reference0", "empty_recycle_bin");
    add_line(answer, "Reference1", std::to_string(removed_files));
    // Reported in rounded-up kilobytes of allocated size, not bytes.
    add_line(answer, "Reference2", std::to_string(kilobytes_of(removed_bytes)));
    // Counts top-level trash items that could not be removed whole, not individual files inside
    // them.
    add_line(answer, "Reference3", std::to_string(failures));
    add_line(answer, "Script", "\\h" + message + "\\e");
    answer += target_lines(last_sender);
    return finish_response(std::move(answer));
}

std::string handle_request(std::string_view request, const std::string& last_sender) {
    const std::optional<std::string> id = request_id(request);
    // A request without an ID header is a Bad Request.
    if (!id) return simple_response(400);
    const auto is = [&](std::string_view name) { return equals_ascii_case_insensitive(*id, name); };
    if (is("version")) return version_response();
    if (is("ghostpathlist") || is("OnSecondChange")) return simple_response(204);
    if (is("OnMenuExec")) return menu_response();
    if (is("OnChoiceSelect") || is("OnToolnestExecute"))
        return execute_response(header_value(request, "Reference0"), last_sender);
    if (is("OnChoiceSelectEx")) {
        std::optional<std::string> chosen = header_value(request, "Reference1");
        // OnChoiceSelectEx prefers Reference1 and falls back to Reference0 only when Reference1 is
        // absent.
        if (!chosen) chosen = header_value(request, "Reference0");
        return execute_response(chosen, last_sender);
    }
    // Unknown IDs get 501 only for requests starting with "GET " (case-sensitive); every other
    // unknown ID gets 204.
    return simple_response(request.substr(0, 4) == "GET " ? 501 : 204);
}

}  // namespace toolnest
