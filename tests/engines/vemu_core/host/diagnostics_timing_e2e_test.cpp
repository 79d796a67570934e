// When the engine's diagnostic lines reach standard error, seen from a
// parent: before the engine waits (a sleep, a command it runs) and while a
// long run goes on, so that they are there to read during the wait and are
// not lost when the parent kills the engine in the middle of a request.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/engine_session.h"

namespace {

using vemu_test::EngineSession;
using namespace std::chrono_literals;

// Every wait below is a bound on a hang, far above what the engine needs.
constexpr auto kGenerous = 30s;

// Each function writes a line, leaves the marker file, then keeps the engine
// busy or waiting for about three seconds before it answers.
constexpr std::string_view kDic =
    "Sleeps {\n"
    "    LOGGING(\"before-sleep\")\n"
    "    FWRITE2(\"marker.txt\", \"x\")\n"
    "    SLEEP(3000)\n"
    "    \"slept\"\n"
    "}\n"
    "RunsCommand {\n"
    "    LOGGING(\"before-command\")\n"
    "    FWRITE2(\"marker.txt\", \"x\")\n"
    "    EXECUTE_WAIT(\"sleep 3\")\n"
    "}\n"
    "Mark {\n"
    "    \"marked\"\n"
    "}\n"
    "Busy {\n"
    "    _mark = Mark()\n"
    "    FWRITE2(\"marker.txt\", \"x\")\n"
    "    Spin()\n"
    "    _mark\n"
    "}\n"
    // Calls deeper than the second write no line of their own, so the loop
    // adds nothing that would fill the buffer.
    "Spin {\n"
    "    SpinDeeper()\n"
    "}\n"
    "SpinDeeper {\n"
    "    _start = GETTICKCOUNT()\n"
    "    _n = 0\n"
    "    while GETTICKCOUNT() - _start < 3000 {\n"
    "        _n += 1\n"
    "    }\n"
    "}\n";

struct Case {
    const char* function;
    const char* line;   // a line written before the wait
    const char* value;  // the request's value
};

const Case kCases[] = {
    {"Sleeps", "[VEMU][LOGGING] before-sleep\n", "slept"},
    {"RunsCommand", "[VEMU][LOGGING] before-command\n", ""},  // a call that gives no output
    // The interpreter's own line, held back at most a moment while the run goes on.
    {"Busy", "[VM::execute] Function execution complete: Mark (took ", "marked"},
};

void load(EngineSession& s) {
    const std::string dic = s.writeGhostFile("main.dic", kDic);
    ASSERT_EQ(s.send(s.loadCommand({{"main.dic", ""}})), EngineSession::loadedReply({dic}));
}

void sendRequest(EngineSession& s, const char* function) {
    ASSERT_TRUE(s.engine().writeLine(EngineSession::requestCommand(function).dump()));
}

// The line is on standard error before the reply comes.
TEST(DiagnosticsTimingE2E, LinesAreReadableWhileTheRequestWaits) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.function);
        EngineSession s;
        load(s);
        sendRequest(s, c.function);
        bool seen = false;
        std::optional<std::string> reply;
        const auto deadline = std::chrono::steady_clock::now() + kGenerous;
        while (std::chrono::steady_clock::now() < deadline) {
            // Standard error first: a reply seen after it was still absent
            // means the line came no earlier than the reply.
            seen = s.stderrText().find(c.line) != std::string::npos;
            if (seen) break;
            reply = s.engine().readLine(20ms);
            if (reply) break;
        }
        EXPECT_TRUE(seen) << (reply ? "the reply came first: " + *reply : "no line in time") << "\n"
                          << s.stderrText();
        if (!reply) reply = s.engine().readLine(kGenerous);
        EXPECT_EQ(reply.value_or("<no reply>"), EngineSession::valueReply(c.value));
    }
}

// A parent past its deadline kills the engine: what was logged before the
// wait is there all the same.
TEST(DiagnosticsTimingE2E, LinesSurviveAKillDuringTheRequest) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.function);
        EngineSession s;
        load(s);
        const std::string marker = s.ghostRoot() + "/marker.txt";
        sendRequest(s, c.function);
        const auto deadline = std::chrono::steady_clock::now() + kGenerous;
        while (!std::filesystem::exists(marker) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(std::filesystem::exists(marker));
        // The busy run's own lines may wait a moment for their write; the
        // built-ins' lines none.
        std::this_thread::sleep_for(1s);
        s.engine().kill();
        EXPECT_NE(s.stderrText().find(c.line), std::string::npos) << s.stderrText();
    }
}

}  // namespace
