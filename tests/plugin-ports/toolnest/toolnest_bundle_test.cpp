// Toolnest through its built bundle, loaded with dlopen as the host loads it,
// with HOME in a temporary folder and the alert's answer given through the
// environment.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "toolnest_library.h"

namespace {

namespace fs = std::filesystem;
using toolnest_test::plugin_request;
using toolnest_test::ToolnestLibrary;

// Every 200 answer starts with this status line and Charset header, and kResultHead follows it in
// every command result.
const std::string kOk = "PLUGIN/2.0M 200 OK\r\nCharset: UTF-8\r\n";
const std::string kResultHead =
    "SecurityLevel: local\r\nMarker: Toolnest PLUGIN Result\r\nEvent: OnToolnestExecute\r\n";

// Each test gets a new temporary HOME and a newly loaded bundle. TAVRA_ALERT_ANSWER is cleared, so
// the alert's answer comes only from what the test itself sets.
class ToolnestBundle : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/toolnest-XXXXXX";
        // mkdtemp rewrites the XXXXXX in `pattern` in place. A failed ASSERT returns from SetUp
        // and the test does not run.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        home_ = pattern;
        ::chmod(home_.c_str(), 0755);
        ::setenv("HOME", home_.c_str(), 1);
        ::unsetenv("TAVRA_ALERT_ANSWER");
        library_ = std::make_unique<ToolnestLibrary>();
    }
    void TearDown() override {
        // The library goes first: its destructor calls unload and dlclose. Only then are the files
        // under HOME removed.
        library_.reset();
        fs::remove_all(home_);
    }

    fs::path trash() const { return home_ / ".Trash"; }
    void write_file(const fs::path& path, size_t size) const {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    }
    // Sends an OnChoiceSelect request with `command` as Reference0 and each extra line as a
    // header, ended by the empty line.
    std::string run(const std::string& command, std::initializer_list<std::string> extra = {}) {
        std::string text = "GET PLUGIN/2.0M\r\nID: OnChoiceSelect\r\nReference0: " + command + "\r\n";
        for (const std::string& line : extra) text += line + "\r\n";
        return library_->request(text + "\r\n");
    }
    // st_blocks counts 512-byte units, so this is the space the entry takes on disk, not its
    // length. For example, 3 blocks give 1536. lstat measures a link itself, and a failed call
    // leaves the zeroed struct, which gives 0.
    static uint64_t allocated(const fs::path& path) {
        struct stat info {};
        ::lstat(path.c_str(), &info);
        return static_cast<uint64_t>(info.st_blocks) * 512u;
    }

    fs::path home_;
    std::unique_ptr<ToolnestLibrary> library_;
};

// Reference1 to Reference3 carry the removed count, the kilobytes and the failures. The Target
// line appears only when `target` is non-empty.
std::string trash_answer(size_t files, uint64_t kilobytes, size_t failures, const std::string& message,
                         const std::string& target = "") {
    return kOk + kResultHead + "Reference0: empty_recycle_bin\r\nReference1: " + std::to_string(files) +
           "\r\nReference2: " + std::to_string(kilobytes) + "\r\nReference3: " +
           std::to_string(failures) + "\r\nScript: \\h" + message + "\\e\r\n" +
           (target.empty() ? "" : "Target: " + target + "\r\n") + "\r\n";
}

// load and loadu answer 1 for any path, null included. IDs match without regard to case. GET with
// an unknown ID gives 501, and no ID gives 400. NOTIFY, or a lowercase method, gives 204 even for
// an unknown ID.
TEST_F(ToolnestBundle, LoadAndSimpleAnswers) {
    EXPECT_EQ(library_->load("/anywhere"), 1);
    EXPECT_EQ(library_->loadu(nullptr), 1);
    const std::map<std::string, std::string> cases = {
        {plugin_request("GET", {"ID: version"}), kOk + "Value: Toolnest/1.4\r\n\r\n"},
        {plugin_request("GET", {"ID: VERSION"}), kOk + "Value: Toolnest/1.4\r\n\r\n"},
        {plugin_request("NOTIFY", {"ID: ghostpathlist"}), "PLUGIN/2.0M 204 No Content\r\nCharset: UTF-8\r\n\r\n"},
        {plugin_request("GET", {"ID: onsecondchange"}), "PLUGIN/2.0M 204 No Content\r\nCharset: UTF-8\r\n\r\n"},
        {plugin_request("GET", {"Sender: x"}), "PLUGIN/2.0M 400 Bad Request\r\nCharset: UTF-8\r\n\r\n"},
        {plugin_request("GET", {"ID: OnUnknown"}), "PLUGIN/2.0M 501 Not Implemented\r\nCharset: UTF-8\r\n\r\n"},
        {plugin_request("NOTIFY", {"ID: OnUnknown"}), "PLUGIN/2.0M 204 No Content\r\nCharset: UTF-8\r\n\r\n"},
        {plugin_request("get", {"ID: OnUnknown"}), "PLUGIN/2.0M 204 No Content\r\nCharset: UTF-8\r\n\r\n"},
    };
    for (const auto& [request, answer] : cases) EXPECT_EQ(library_->request(request), answer) << request;
}

// Each command shows up twice: as a \q choice in the script and as a "label,id" pair in Reference0
// to Reference5, in the same order.
TEST_F(ToolnestBundle, MenuListsEveryCommand) {
    const std::string menu = library_->request(plugin_request("GET", {"ID: OnMenuExec"}));
    EXPECT_EQ(menu,
              kOk + "SecurityLevel: local\r\nMarker: Toolnest PLUGIN Menu\r\n"
                    "Script: \\h\\f[bold,true][機能選択]\\f[bold,false]\\n[half]"
                    "\\n\\q[アイコン表示修復,repair_icon]\\n\\q[ゴミ箱の中身を消去,empty_recycle_bin]"
                    "\\n\\q[一時ファイル削除,delete_tmpfile]\\n\\q[Windowsの終了オプション,exit_windows]"
                    "\\n\\q[最近使ったファイル消去,empty_recent_explorer]\\n\\q[キャンセル,cancel]\r\n"
                    "Event: OnToolnestMenu\r\n"
                    "Reference0: アイコン表示修復,repair_icon\r\n"
                    "Reference1: ゴミ箱の中身を消去,empty_recycle_bin\r\n"
                    "Reference2: 一時ファイル削除,delete_tmpfile\r\n"
                    "Reference3: Windowsの終了オプション,exit_windows\r\n"
                    "Reference4: 最近使ったファイル消去,empty_recent_explorer\r\n"
                    "Reference5: キャンセル,cancel\r\n\r\n");
}

// Reference0 carries the matched command's id, or the text as sent when nothing matches, as with
// the spaced lowercase label that gets 501. The script is \h, the message and \e, unless a case
// gives its own, as cancel does.
TEST_F(ToolnestBundle, CommandsAnswerTheirMessages) {
    struct Case {
        std::string command;
        std::string status;
        std::string reference0;
        std::string message;
        std::string script;
    };
    const std::string refused = "安全のため、このWindows向け破壊的操作はTavra版では実行しません。";
    const std::vector<Case> cases = {
        {"cancel", kOk, "cancel", "キャンセルしました。", "\\h\\b[-1]\\u\\b[-1]\\e"},
        {"Repair Icon Cache", kOk, "repair_icon", "macOSではWindowsのアイコンキャッシュ修復は不要です。", ""},
        {"EXIT_WINDOWS", kOk, "exit_windows", "Windows終了オプションはmacOS版では対象外です。", ""},
        {"一時ファイル削除", kOk, "delete_tmpfile", refused, ""},
        {"Empty Recent Files", kOk, "empty_recent_explorer", refused, ""},
        {"empty recycle bin", "PLUGIN/2.0M 501 Not Implemented\r\nCharset: UTF-8\r\n", "empty recycle bin",
         "未対応の機能です。", ""},
    };
    for (const Case& c : cases) {
        // An empty `script` field means the default form built from the message.
        const std::string script = c.script.empty() ? "\\h" + c.message + "\\e" : c.script;
        EXPECT_EQ(run(c.command), c.status + kResultHead + "Reference0: " + c.reference0 +
                                      "\r\nReference1: " + c.message + "\r\nScript: " + script + "\r\n\r\n")
            << c.command;
    }
}

TEST_F(ToolnestBundle, WhichReferenceNamesTheCommand) {
    // 12 is the length of "Reference0: ". The value runs from there to the next CRLF, and "(none)"
    // marks an answer without that header.
    const auto reference0 = [&](const std::string& request) {
        const std::string answer = library_->request(request);
        const size_t at = answer.find("Reference0: ");
        return at == std::string::npos ? std::string("(none)")
                                       : answer.substr(at + 12, answer.find("\r\n", at) - at - 12);
    };
    // For OnChoiceSelectEx, Reference1 names the command whenever it is present, even when empty.
    // Reference0 is used only when Reference1 is absent. A request with no reference answers
    // "unknown".
    EXPECT_EQ(reference0(plugin_request("GET", {"ID: OnChoiceSelectEx", "Reference0: cancel",
                                                "Reference1: repair_icon"})),
              "repair_icon");
    EXPECT_EQ(reference0(plugin_request("GET", {"ID: OnChoiceSelectEx", "Reference0: cancel"})), "cancel");
    EXPECT_EQ(reference0(plugin_request("GET", {"ID: OnChoiceSelectEx", "Reference0: cancel", "Reference1:"})),
              "");
    EXPECT_EQ(reference0(plugin_request("GET", {"ID: OnToolnestExecute", "Reference0: exit_windows"})),
              "exit_windows");
    EXPECT_EQ(reference0(plugin_request("GET", {"ID: OnChoiceSelect"})), "unknown");
}

// The Sender of any request is kept, even that of a version request. An empty Sender leaves the
// kept one as it was. Only unload forgets it.
TEST_F(ToolnestBundle, LastSenderBecomesTheTargetUntilUnload) {
    run("cancel", {"Sender: Ghost A"});
    EXPECT_NE(run("cancel").find("\r\nTarget: Ghost A\r\n\r\n"), std::string::npos);
    library_->request(plugin_request("GET", {"ID: version", "Sender: Ghost B"}));
    EXPECT_NE(run("cancel", {"Sender:"}).find("\r\nTarget: Ghost B\r\n"), std::string::npos);
    library_->unload();
    EXPECT_EQ(run("cancel").find("Target:"), std::string::npos);
}

TEST_F(ToolnestBundle, EchoedValuesCannotInjectHeaderLines) {
    // Embedded CR or LF in Reference0 or Sender must come back as spaces. Otherwise "Script:"
    // would start a header line of its own.
    const std::string answer = run("x\rScript: \\![raise]", {"Sender: a\nScript: evil"});
    EXPECT_NE(answer.find("Reference0: x Script: \\![raise]\r\n"), std::string::npos) << answer;
    EXPECT_NE(answer.find("Target: a Script: evil\r\n"), std::string::npos) << answer;
    // Counts each CR not followed by LF and each LF not preceded by CR. At the last index,
    // answer[i + 1] reads the string's terminating null.
    for (char c : {'\r', '\n'}) {
        size_t lone = 0;
        for (size_t i = 0; i < answer.size(); ++i)
            if (answer[i] == c && !(c == '\r' ? answer[i + 1] == '\n' : i > 0 && answer[i - 1] == '\r')) ++lone;
        EXPECT_EQ(lone, 0u);
    }
}

TEST_F(ToolnestBundle, RawCallsFollowTheMemoryRules) {
    // Null bytes or a null out_length must give a null answer.
    int64_t length = 99;
    EXPECT_EQ(library_->request_raw(nullptr, 3, &length), nullptr);
    EXPECT_EQ(library_->request_raw("x", 1, nullptr), nullptr);
    // Everything after the NUL is ignored, so the answer is the plain version answer. "\0ID:
    // other\r\n" is 1 + 9 + 2 = 12 bytes.
    const std::string text = plugin_request("GET", {"ID: version"}) + std::string("\0ID: other\r\n", 12);
    char* answer = library_->request_raw(text.data(), text.size(), &length);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(std::string(answer, static_cast<size_t>(length)), kOk + "Value: Toolnest/1.4\r\n\r\n");
    // The returned buffer also carries a NUL just past `length`.
    EXPECT_EQ(answer[length], '\0');
    library_->free(answer);
    // 33 = 17 for the start line, 1 for the NUL, 13 for the ID line and 2 for the blank line. The
    // ID after the NUL is not seen, so the request has no ID and gets 400.
    const std::string cut = std::string("GET PLUGIN/2.0M\r\n\0ID: version\r\n\r\n", 33);
    EXPECT_EQ(library_->request(cut), "PLUGIN/2.0M 400 Bad Request\r\nCharset: UTF-8\r\n\r\n");
}

// The accepting answer is set, yet a missing trash, or one holding only folders, still counts as
// empty. Folders are not items, so a/b survives.
TEST_F(ToolnestBundle, EmptyTrashesAskNothing) {
    ::setenv("TAVRA_ALERT_ANSWER", "1000", 1);
    EXPECT_EQ(run("empty_recycle_bin"), trash_answer(0, 0, 0, "ゴミ箱は空です。"));  // no trash at all
    fs::create_directories(trash() / "a" / "b");
    fs::create_directories(trash() / ".hidden");
    EXPECT_EQ(run("Empty Recycle Bin"), trash_answer(0, 0, 0, "ゴミ箱は空です。"));
    EXPECT_TRUE(fs::exists(trash() / "a" / "b"));
}

// With no variable, "1001" or "1000x", the request is refused and nothing goes. Only the whole
// text "1000" accepts, as the next tests show.
TEST_F(ToolnestBundle, RefusalRemovesNothing) {
    write_file(trash() / "kept.txt", 10);
    EXPECT_EQ(run("ゴミ箱の中身を消去"), trash_answer(0, 0, 0, "ゴミ箱消去をキャンセルしました。"));
    ::setenv("TAVRA_ALERT_ANSWER", "1001", 1);
    EXPECT_EQ(run("EMPTY_RECYCLE_BIN"), trash_answer(0, 0, 0, "ゴミ箱消去をキャンセルしました。"));
    ::setenv("TAVRA_ALERT_ANSWER", "1000x", 1);
    EXPECT_EQ(run("empty_recycle_bin"), trash_answer(0, 0, 0, "ゴミ箱消去をキャンセルしました。"));
    EXPECT_TRUE(fs::exists(trash() / "kept.txt"));
}

// Three files count as items, the hidden one included. The folders do not count, but their blocks
// are added to the size. The kilobytes round up, so 12289 bytes give 13. The trash folder itself
// stays, emptied.
TEST_F(ToolnestBundle, AcceptanceRemovesEverythingAndCounts) {
    write_file(trash() / "one.txt", 5000);
    write_file(trash() / ".hidden", 1);
    write_file(trash() / "folder" / "deep" / "two.bin", 9000);
    fs::create_directories(trash() / "empty");
    uint64_t bytes = 0;
    // recursive_directory_iterator leaves out trash() itself, so only what is inside it is
    // measured.
    for (const auto& entry : fs::recursive_directory_iterator(trash())) bytes += allocated(entry.path());
    ::setenv("TAVRA_ALERT_ANSWER", "1000", 1);
    EXPECT_EQ(run("empty_recycle_bin", {"Sender: Ghost"}),
              trash_answer(3, (bytes + 1023) / 1024, 0, "3 件を削除しました。", "Ghost"));
    EXPECT_TRUE(fs::exists(trash()));
    EXPECT_TRUE(fs::is_empty(trash()));
}

// Each link counts as one removed item and its target is left alone. That gives two items and no
// failures.
TEST_F(ToolnestBundle, LinksAreRemovedNeverFollowed) {
    const fs::path outside = home_ / "outside";
    write_file(outside / "precious.txt", 100);
    fs::create_directories(trash());
    fs::create_directory_symlink(outside, trash() / "link-to-folder");
    fs::create_symlink(outside / "precious.txt", trash() / "link-to-file");
    ::setenv("TAVRA_ALERT_ANSWER", "1000", 1);
    const std::string answer = run("empty_recycle_bin");
    EXPECT_NE(answer.find("Reference1: 2\r\n"), std::string::npos) << answer;
    EXPECT_NE(answer.find("Reference3: 0\r\n"), std::string::npos) << answer;
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
    EXPECT_TRUE(fs::is_empty(trash()));
}

// A .Trash that is itself a directory link is treated as having no trash. The folder it points to
// keeps its file.
TEST_F(ToolnestBundle, ATrashThatIsALinkCountsAsEmpty) {
    const fs::path elsewhere = home_ / "elsewhere";
    write_file(elsewhere / "precious.txt", 100);
    fs::create_directory_symlink(elsewhere, trash());
    ::setenv("TAVRA_ALERT_ANSWER", "1000", 1);
    EXPECT_EQ(run("empty_recycle_bin"), trash_answer(0, 0, 0, "ゴミ箱は空です。"));
    EXPECT_TRUE(fs::exists(elsewhere / "precious.txt"));
}

// Root may remove anything, so the plug-in runs in a child that has given up
// root; the locked folder stays root's.
TEST_F(ToolnestBundle, ItemsThatCannotBeRemovedAreCounted) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the trash to another user";
    write_file(trash() / "gone.txt", 10);
    write_file(trash() / "locked" / "stays.txt", 10);
    // Everything under HOME goes to uid and gid 65534 except "locked" and its file. The child can
    // then remove gone.txt but not stays.txt.
    for (const auto& entry : fs::recursive_directory_iterator(home_))
        if (entry.path() != trash() / "locked" && entry.path() != trash() / "locked" / "stays.txt")
            ::lchown(entry.path().c_str(), 65534, 65534);
    ::chown(home_.c_str(), 65534, 65534);
    // The parent's copy is released before the fork, and the child loads its own.
    library_.reset();
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe_fds[0]);
        // The group must be dropped first, because after setuid the process can no longer change
        // its gid. Exit code 2 marks the failure, and the parent's check for 0 catches it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        ::setenv("TAVRA_ALERT_ANSWER", "1000", 1);
        const std::string answer = ToolnestLibrary().request(
            plugin_request("GET", {"ID: OnChoiceSelect", "Reference0: empty_recycle_bin"}));
        (void)!::write(pipe_fds[1], answer.data(), answer.size());
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string answer;
    char buffer[4096];
    // Reads until end of file. That comes once the child's write end is closed, and the parent
    // closed its own copy just before.
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(answer.find("Reference1: 1\r\n"), std::string::npos) << answer;
    EXPECT_NE(answer.find("Reference3: 1\r\n"), std::string::npos) << answer;
    // With both outcomes present, the script joins the success sentence and the failure sentence.
    EXPECT_NE(answer.find("Script: \\h1 件を削除しました。1 件の削除に失敗しました。\\e\r\n"), std::string::npos)
        << answer;
    EXPECT_TRUE(fs::exists(trash() / "locked" / "stays.txt"));
    EXPECT_FALSE(fs::exists(trash() / "gone.txt"));
    library_ = std::make_unique<ToolnestLibrary>();
}

}  // namespace
