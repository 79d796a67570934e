/*
 * Tests for the host-facing built-ins, driven through GhostVm's call helper. A ScriptedCallback
 * stands in for the host: it hands out its queued replies one per host call and records each
 * operation and its parameters, so a test can check both what was asked and how each answer was
 * read. BareCallback shows what the callback interface does by default. With host execution turned
 * off, EXECUTE and EXECUTE_WAIT run commands in a local shell. Throughout, a failure sets
 * vm.lastError and a success leaves whatever code was already there.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <exception>
#include <string>
#include <vector>

#include "files_builtin_vm.h"
#include "scripted_callback.h"

namespace {

using nlohmann::json;
using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

// GhostVm supplies the vm, the ghost folder and the call and isInt/isText helpers used below, so
// each test starts from a fresh VM rooted in its own temporary folder.
class HostBuiltins : public ::testing::Test, public GhostVm {
protected:
    // Each host call takes the next entry of replies in order and is recorded in calls, so the
    // index into calls matches the position of the call within the test.
    ScriptedCallback host;

    // hostExecute decides whether commands go to the host or to a local shell. READFMO and DICLOAD
    // reach the host either way, as the tests that call useHost(false) show.
    void useHost(bool hostExecute) {
        host.hostExecute = hostExecute;
        vm.setCallback(&host);
    }
};

TEST_F(HostBuiltins, ExecuteAsksTheHostWhenItRunsCommands) {
    useHost(true);
    // Four replies for four calls: ok gives 1; a refusal without status gives 0 and code 501; a
    // refusal with status 404 gives 0 and code 404; a final ok gives 1 and keeps 404.
    host.replies = {json{{"ok", true}}, json{{"ok", false}}, json{{"ok", false}, {"status", 404}},
                    json{{"ok", true}}};
    EXPECT_TRUE(isInt(call("EXECUTE", {Value("cmd"), Value("a b")}), 1));
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].operation, "execute");
    // nlohmann::json objects dump their keys in sorted order, so the expected text holds whatever
    // order the built-in used to fill them. A missing second argument is sent as empty text.
    EXPECT_EQ(host.calls[0].params.dump(), R"({"arguments":"a b","command":"cmd","wait":false})");
    EXPECT_EQ(vm.lastError, 0);

    EXPECT_TRUE(isInt(call("EXECUTE", {Value("x")}), 0));
    EXPECT_EQ(host.calls[1].params.dump(), R"({"arguments":"","command":"x","wait":false})");
    // A refusal that names no status falls back to 501.
    EXPECT_EQ(vm.lastError, 501);
    EXPECT_TRUE(isInt(call("EXECUTE", {Value("x")}), 0));
    EXPECT_EQ(vm.lastError, 404);
    // Success leaves the last error as it was.
    EXPECT_TRUE(isInt(call("EXECUTE", {Value("x")}), 1));
    EXPECT_EQ(vm.lastError, 404);
}

TEST_F(HostBuiltins, ExecuteWaitGivesTheHostsExitCode) {
    useHost(true);
    // The replies in order: ok without exit_code gives 0; exit_code 3 gives 3; a refusal with 403
    // gives -1; an array, which is no object, gives -1 with 501; a status of 404.9 gives -1.
    host.replies = {json{{"ok", true}}, json{{"exit_code", 3}, {"ok", true}},
                    json{{"ok", false}, {"status", 403}}, json::array({1}),
                    json{{"ok", false}, {"status", 404.9}}};
    EXPECT_TRUE(isInt(call("EXECUTE_WAIT", {Value("cmd"), Value("a b")}), 0));
    EXPECT_EQ(host.calls[0].params.dump(), R"({"arguments":"a b","command":"cmd","wait":true})");
    EXPECT_TRUE(isInt(call("EXECUTE_WAIT", {Value("cmd")}), 3));
    EXPECT_TRUE(isInt(call("EXECUTE_WAIT", {Value("cmd")}), -1));
    EXPECT_EQ(vm.lastError, 403);
    // An answer that is no object has no members: a refusal without status.
    EXPECT_TRUE(isInt(call("EXECUTE_WAIT", {Value("cmd")}), -1));
    EXPECT_EQ(vm.lastError, 501);
    EXPECT_TRUE(isInt(call("EXECUTE_WAIT", {Value("cmd")}), -1));
    // The fractional status 404.9 becomes code 404, so its fraction is dropped rather than
    // rounded.
    EXPECT_EQ(vm.lastError, 404);
}

TEST_F(HostBuiltins, AnswerMembersOfTheWrongKindEndTheCall) {
    useHost(true);
    // Each answer holds a member of the wrong JSON kind. A string or a number for ok, a string,
    // bool or null for status, and text or an array for exit_code are all refused. The status
    // 1e300 is a number, but it is far outside any integer range.
    const std::vector<std::pair<const char*, json>> answers{
        {"EXECUTE", json{{"ok", "yes"}}},
        {"EXECUTE", json{{"ok", 1}}},
        {"EXECUTE", json{{"ok", false}, {"status", "404"}}},
        {"EXECUTE", json{{"ok", false}, {"status", true}}},
        {"EXECUTE", json{{"ok", false}, {"status", nullptr}}},
        {"EXECUTE", json{{"ok", false}, {"status", 1e300}}},
        {"EXECUTE_WAIT", json{{"exit_code", "3"}, {"ok", true}}},
        {"EXECUTE_WAIT", json{{"exit_code", json::array()}, {"ok", true}}},
    };
    // The queue is refilled with a single answer on each pass, so every call reads exactly the
    // answer that is being tested.
    for (const auto& [name, answer] : answers) {
        host.replies = {answer};
        EXPECT_THROW(call(name, {Value("cmd")}), std::exception) << name << " " << answer.dump();
    }
    // A call that throws sets no error code; across all eight answers the last error stays 0.
    EXPECT_EQ(vm.lastError, 0);
}

TEST_F(HostBuiltins, WithoutArgumentsNothingRuns) {
    useHost(true);
    // Without a command, both built-ins return 0 before the host is asked anything.
    EXPECT_TRUE(isInt(call("EXECUTE"), 0));
    EXPECT_TRUE(isInt(call("EXECUTE_WAIT"), 0));
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(HostBuiltins, TheInterfacesDefaultRefusesArgumentsAndPassesOnCommandsWithout) {
    // The interface's default refuses a command with arguments, setting 501 and running nothing.
    // It passes a bare EXECUTE_WAIT command on to execute, recorded here with a "(wait)" mark, and
    // gives back that call's result.
    BareCallback bare;
    vm.setCallback(&bare);
    EXPECT_TRUE(isInt(call("EXECUTE", {Value("cmd"), Value("x")}), 0));
    EXPECT_EQ(vm.lastError, 501);
    EXPECT_TRUE(bare.executed.empty());
    EXPECT_TRUE(isInt(call("EXECUTE_WAIT", {Value("cmd")}), 4));
    EXPECT_EQ(bare.executed, std::vector<std::string>{"cmd (wait)"});
}

TEST_F(HostBuiltins, LocalCommandsGiveTheShellsExitStatusOrOneHundredTwentyEightPlusTheSignal) {
    // Local runs report the shell's status. A signal gives 128 plus its number: KILL (9) gives 137
    // and TERM (15) gives 143.
    useHost(false);
    EXPECT_TRUE(isInt(call("EXECUTE_WAIT", {Value("exit 2")}), 2));
    EXPECT_TRUE(isInt(call("EXECUTE_WAIT", {Value("true"), Value("ignored")}), 0));
    EXPECT_TRUE(isInt(call("EXECUTE_WAIT", {Value("kill -KILL $$")}), 137));
    EXPECT_TRUE(isInt(call("EXECUTE_WAIT", {Value("kill -TERM $$")}), 143));
    EXPECT_TRUE(host.calls.empty());
    // With no callback at all the command still runs locally, and the top status of 255 comes back
    // whole.
    vm.setCallback(nullptr);
    EXPECT_TRUE(isInt(call("EXECUTE_WAIT", {Value("exit 255")}), 255));
}

TEST_F(HostBuiltins, LocalCommandsReadNothingAndWriteToStandardError) {
    // Both streams are captured. The test then checks that the command's own output reaches
    // standard error and that its standard input is empty, so read fails and the command exits
    // with 7 rather than 5.
    CaptureStdout();
    CaptureStderr();
    const Value status =
        call("EXECUTE_WAIT", {Value("echo to-the-log; if read line; then exit 5; fi; exit 7")});
    const std::string out = GetCapturedStdout();
    const std::string err = GetCapturedStderr();
    EXPECT_TRUE(isInt(status, 7));
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("to-the-log\n"), std::string::npos) << err;
}

TEST_F(HostBuiltins, BackgroundCommandsLeaveNoChildBehind) {
    // Both calls return 1 straight away, without waiting for the command to finish.
    EXPECT_TRUE(isInt(call("EXECUTE", {Value("sleep 0.01")}), 1));
    EXPECT_TRUE(isInt(call("EXECUTE", {Value("exit 3")}), 1));
    int status = 0;
    // waitpid(-1, …, WNOHANG) fails with ECHILD only when the test process has no child left at
    // all, whether running or unreaped.
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST_F(HostBuiltins, TheWholeBackgroundCommandRunsDetached) {
    // The command cannot finish before the test reads the pipe, so EXECUTE
    // returns only if none of it runs in the foreground, its trailing comment
    // and second statement included.
    const std::string fifo = ghost.at("fifo").string();
    // Opening a FIFO for writing blocks until a reader opens it, and reading blocks until a writer
    // does. A command that wrote in the foreground would therefore hang EXECUTE here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string command = "echo started > '" + fifo + "'; echo again # a comment";
    EXPECT_TRUE(isInt(call("EXECUTE", {Value(command)}), 1));
    EXPECT_EQ(ghost.read("fifo"), "started\n");
}

TEST_F(HostBuiltins, ReadFmoAsksForTheNamedAreaAndGivesItsSnapshot) {
    // With the callback the fixture starts with, READFMO gives empty text.
    EXPECT_TRUE(isText(call("READFMO"), ""));
    useHost(false);
    // Only an ok of true together with a string snapshot gives text. A missing snapshot, a
    // refusal, a numeric snapshot and a non-boolean ok each give empty text here, where EXECUTE
    // would throw. With no argument the name "Sakura" is sent.
    host.replies = {json{{"ok", true}, {"snapshot", "area"}}, json{{"ok", true}},
                    json{{"ok", false}, {"snapshot", "area"}}, json{{"ok", true}, {"snapshot", 5}},
                    json{{"ok", "yes"}, {"snapshot", "area"}}};
    EXPECT_TRUE(isText(call("READFMO"), "area"));
    EXPECT_EQ(host.calls[0].operation, "fmo:read");
    EXPECT_EQ(host.calls[0].params.dump(), R"({"name":"Sakura"})");
    EXPECT_TRUE(isText(call("READFMO", {Value("X")}), ""));
    EXPECT_EQ(host.calls[1].params.dump(), R"({"name":"X"})");
    EXPECT_TRUE(isText(call("READFMO"), ""));
    EXPECT_TRUE(isText(call("READFMO"), ""));
    EXPECT_TRUE(isText(call("READFMO"), ""));

    BareCallback bare;
    vm.setCallback(&bare);
    // The interface's default answers with empty text and sets no error.
    EXPECT_TRUE(isText(call("READFMO"), ""));
    EXPECT_EQ(vm.lastError, 0);
}

TEST_F(HostBuiltins, DictionaryLoadingFailuresSetTheLastErrorToOne) {
    // Before useHost, loading and unloading both fail with code 1; the code is cleared between the
    // checks so that each one is seen on its own.
    EXPECT_TRUE(isInt(call("DICLOAD", {Value("a.dic")}), 0));
    EXPECT_EQ(vm.lastError, 1);
    vm.lastError = 0;
    EXPECT_TRUE(isInt(call("DICUNLOAD", {Value("a.dic")}), 0));
    EXPECT_EQ(vm.lastError, 1);

    useHost(false);
    vm.lastError = 0;
    // A missing path fails with code 1 and never reaches the host.
    EXPECT_TRUE(isInt(call("DICLOAD"), 0));
    EXPECT_EQ(vm.lastError, 1);
    vm.lastError = 0;
    EXPECT_TRUE(isInt(call("DICUNLOAD"), 0));
    EXPECT_EQ(vm.lastError, 1);
    EXPECT_TRUE(host.calls.empty());

    // The code is primed with 7 to show that successful loads and unloads leave it unchanged.
    vm.lastError = 7;
    EXPECT_TRUE(isInt(call("DICLOAD", {Value("a.dic")}), 1));
    EXPECT_TRUE(isInt(call("DICLOAD", {Value("b.dic"), Value("Shift_JIS")}), 1));
    EXPECT_TRUE(isInt(call("DICUNLOAD", {Value("a.dic")}), 1));
    EXPECT_EQ(vm.lastError, 7);
    ASSERT_EQ(host.calls.size(), 3u);
    // DICLOAD always sends a charset, empty when none is given, while DICUNLOAD sends only the
    // path.
    EXPECT_EQ(host.calls[0].params.dump(), R"({"charset":"","path":"a.dic"})");
    EXPECT_EQ(host.calls[1].params.dump(), R"({"charset":"Shift_JIS","path":"b.dic"})");
    EXPECT_EQ(host.calls[2].params.dump(), R"({"path":"a.dic"})");

    // When the host answers no, both built-ins return 0 and set code 1.
    host.dictionaryAnswer = false;
    EXPECT_TRUE(isInt(call("DICLOAD", {Value("a.dic")}), 0));
    EXPECT_EQ(vm.lastError, 1);
    vm.lastError = 0;
    EXPECT_TRUE(isInt(call("DICUNLOAD", {Value("a.dic")}), 0));
    EXPECT_EQ(vm.lastError, 1);

    BareCallback bare;
    vm.setCallback(&bare);
    vm.lastError = 0;
    EXPECT_TRUE(isInt(call("DICLOAD", {Value("a.dic")}), 0));
    EXPECT_EQ(vm.lastError, 1);
}

TEST_F(HostBuiltins, SettingsKeepValuesOfAnyKind) {
    // SETTAMAHWND returns 0 even when it succeeds, and the stored value can be read back as the
    // setting "tama.hwnd".
    EXPECT_TRUE(isInt(call("SETTAMAHWND", {Value(12345)}), 0));
    EXPECT_TRUE(isInt(call("GETSETTING", {Value("tama.hwnd")}), 12345));
    // 1 << 40 is kept whole, so the value is not cut down to 32 bits.
    EXPECT_TRUE(isInt(call("SETTAMAHWND", {Value(int64_t{1} << 40)}), 0));
    EXPECT_TRUE(isInt(call("GETSETTING", {Value("tama.hwnd")}), int64_t{1} << 40));
    // Text is stored as an integer: "77" reads back as 77.
    EXPECT_TRUE(isInt(call("SETTAMAHWND", {Value("77")}), 0));
    EXPECT_TRUE(isInt(call("GETSETTING", {Value("tama.hwnd")}), 77));
    EXPECT_EQ(vm.lastError, 0);
    // A missing argument gives code 8 and leaves the earlier value in place.
    EXPECT_TRUE(isInt(call("SETTAMAHWND"), 0));
    EXPECT_EQ(vm.lastError, 8);
    EXPECT_TRUE(isInt(call("GETSETTING", {Value("tama.hwnd")}), 77));

    // Unknown or missing keys read as empty text, and a SETSETTING without both key and value
    // stores nothing and returns 0.
    EXPECT_TRUE(isText(call("GETSETTING", {Value("missing")}), ""));
    EXPECT_TRUE(isText(call("GETSETTING"), ""));
    EXPECT_TRUE(isInt(call("SETSETTING", {Value("k")}), 0));
    EXPECT_TRUE(isInt(call("SETSETTING"), 0));
    EXPECT_TRUE(isText(call("GETSETTING", {Value("k")}), ""));
    // An array is stored and returned as an array, element for element.
    const Value list(Value::Array{Value(1), Value(2)});
    EXPECT_TRUE(isInt(call("SETSETTING", {Value("k"), list}), 1));
    const Value stored = call("GETSETTING", {Value("k")});
    ASSERT_EQ(stored.getType(), ValueType::ARRAY);
    ASSERT_EQ(stored.arraySize(), 2u);
    EXPECT_TRUE(isInt(stored.asArray()[0], 1));
    EXPECT_TRUE(isInt(stored.asArray()[1], 2));
}

TEST_F(HostBuiltins, TheSaveFileSettingIsWorkedOutNotStored) {
    // The write reports success, yet the read is derived from the ghost root plus
    // "/vemu_variable.cfg" until setSaveFilePath supplies another path.
    EXPECT_TRUE(isInt(call("SETSETTING", {Value("coreinfo.savefile"), Value("mine.cfg")}), 1));
    EXPECT_TRUE(isText(call("GETSETTING", {Value("coreinfo.savefile")}),
                       ghost.rootText() + "/vemu_variable.cfg"));
    // Once set, the save-file path is returned exactly as given.
    vm.setSaveFilePath("/elsewhere/save.cfg");
    EXPECT_TRUE(isText(call("GETSETTING", {Value("coreinfo.savefile")}), "/elsewhere/save.cfg"));
}

TEST_F(HostBuiltins, SleepWaitsOnlyForPositiveTimes) {
    // With no argument SLEEP returns 0. Zero, negative and very large negative times return 1
    // without waiting.
    EXPECT_TRUE(isInt(call("SLEEP"), 0));
    EXPECT_TRUE(isInt(call("SLEEP", {Value(0)}), 1));
    EXPECT_TRUE(isInt(call("SLEEP", {Value(-5)}), 1));
    EXPECT_TRUE(isInt(call("SLEEP", {Value(int64_t{-1} << 40)}), 1));
    const auto before = std::chrono::steady_clock::now();
    // Two units take at least 2 ms of steady-clock time, which matches milliseconds.
    EXPECT_TRUE(isInt(call("SLEEP", {Value(2)}), 1));
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(2));
}

TEST_F(HostBuiltins, LoggingWritesOneLineOfTheArgumentsTexts) {
    CaptureStderr();
    // Each call writes one line: the prefix, then the texts of its arguments joined by ", ".
    const Value plain = call("LOGGING");
    const Value several = call("LOGGING", {Value("a"), Value(2), Value(1.5), Value("")});
    // The empty last argument leaves a trailing ", ", and a call without arguments writes the bare
    // prefix.
    EXPECT_EQ(GetCapturedStderr(), "[VEMU][LOGGING] \n[VEMU][LOGGING] a, 2, 1.5, \n");
    EXPECT_TRUE(isInt(plain, 1));
    EXPECT_TRUE(isInt(several, 1));
}

TEST_F(HostBuiltins, LicenseIsOneConstantNotice) {
    // Arguments are ignored; every call gives the same text.
    const Value notice = call("LICENSE");
    EXPECT_EQ(notice.getType(), ValueType::STRING);
    EXPECT_NE(notice.text().find("Tavra"), std::string::npos);
    EXPECT_TRUE(isText(call("LICENSE", {Value("ignored"), Value(1)}), notice.text()));
    EXPECT_EQ(vm.lastError, 0);
}

TEST_F(HostBuiltins, MemoryInfoIsFiveConsistentFigures) {
    // The argument is ignored. The result must hold exactly five integers.
    const Value info = call("GETMEMINFO", {Value("ignored")});
    ASSERT_EQ(info.getType(), ValueType::ARRAY);
    ASSERT_EQ(info.arraySize(), 5u);
    for (const Value& figure : info.asArray())
        EXPECT_EQ(figure.getType(), ValueType::INT);
    const Value::Array& f = info.asArray();
    // The checks require f[0] to lie within 0..100, f[1] to be positive, f[2] ≤ f[1] ≤ f[3], and
    // f[2] ≤ f[4] ≤ f[3].
    EXPECT_GE(f[0].integer(), 0);
    EXPECT_LE(f[0].integer(), 100);
    EXPECT_GT(f[1].integer(), 0);
    EXPECT_LE(f[2].integer(), f[1].integer());
    EXPECT_GE(f[3].integer(), f[1].integer());
    EXPECT_LE(f[4].integer(), f[3].integer());
    EXPECT_GE(f[4].integer(), f[2].integer());
}

}  // namespace
