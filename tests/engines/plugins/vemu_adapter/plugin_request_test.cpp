// Requests through TavraVemuPlugin's exports: charsets both ways, the status
// responses, and which failures stop the engine and which leave it running.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "support/plugin_test_texts.h"
#include "support/vemu_plugin_fixture.h"

namespace {

using namespace tavra::testing;
using nlohmann::json;

// Every test starts from a loaded plug-in; the ASSERT in SetUp stops a test whose load fails
// before it sends anything.
class VemuPluginRequest : public VemuPluginFixture {
protected:
    void SetUp() override { ASSERT_TRUE(load()); }

    // The engine answers and still counts requests from where it was.
    void expectEngineKept(pid_t engine) {
        const std::string response = get({{"ID", "still there"}});
        EXPECT_EQ(statusLine(response), "PLUGIN/2.0 200 OK");
        EXPECT_EQ(headerValue(response, "Value"), "still there");
        // The same pid, not yet ended, shows the engine was neither restarted nor replaced.
        EXPECT_EQ(enginePid(), engine);
        EXPECT_FALSE(hasEnded(engine));
    }

    void expectEngineStopped(pid_t engine) {
        EXPECT_TRUE(isGone(engine));
        // Once stopped, the plug-in answers with the exact not-loaded text.
        EXPECT_EQ(get({{"ID", "x"}}), kNotLoaded);
    }
};

// 18 is the byte length of "GET PLUGIN/2.0\r\n\r\n"; the reported length and strlen must agree,
// and even a null request with no length pointer gets the same text.
TEST(VemuPluginNotLoaded, AnswersNotLoadedByteForByte) {
    TemporaryBundle bundle(programs::vemuPlugin(), programs::standInEngine());
    PluginLibrary plugin(bundle.library());
    long length = -1;
    const char* response = plugin.requestRaw("GET PLUGIN/2.0\r\n\r\n", 18, &length);
    EXPECT_EQ(std::string(response, static_cast<std::size_t>(length)), kNotLoaded);
    EXPECT_EQ(std::strlen(response), kNotLoaded.size());
    EXPECT_STREQ(plugin.requestRaw(nullptr, 0, nullptr), kNotLoaded.c_str());
}

// The Charset header picks the conversion into UTF-8, a missing header behaving like UTF-8; the
// reply is converted to the charset it names, so "sjis" and "shift-jis" work as aliases and the
// Value comes back in the reply's charset, not the request's.
TEST_F(VemuPluginRequest, ConvertsRequestsToUtf8AndResponsesToTheirOwnCharset) {
    const struct {
        const char* name;
        std::string requestCharset;
        std::string id;
        std::string replyCharset;
        std::string expectedValue;
    } cases[] = {
        {"utf-8 both ways", "UTF-8", kNipponUtf8, "UTF-8", kNipponUtf8},
        {"no charset header", "", kNipponUtf8, "", kNipponUtf8},
        {"shift_jis both ways", "Shift_JIS", kNipponCp932, "Shift_JIS", kNipponCp932},
        {"sjis in, utf-8 out", "sjis", kNipponCp932, "UTF-8", kNipponUtf8},
        {"utf-8 in, cp932 out", "UTF-8", kNipponUtf8, "shift-jis", kNipponCp932},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeaderLines headers;
        if (!c.requestCharset.empty()) headers.emplace_back("Charset", c.requestCharset);
        headers.emplace_back("ID", c.id);
        if (!c.replyCharset.empty()) headers.emplace_back("X-Reply-Charset", c.replyCharset);
        const std::string response = get(headers);
        EXPECT_EQ(statusLine(response), "PLUGIN/2.0 200 OK");
        EXPECT_EQ(headerValue(response, "Value"), c.expectedValue);
        // What the engine was given: always UTF-8.
        EXPECT_EQ(headerValue(response, "Value-Hex"), hex(kNipponUtf8));
    }
}

TEST_F(VemuPluginRequest, NotifyComesBackAsTheEngineAnsweredIt) {
    const std::string request =
        pluginMessage("NOTIFY", {{"Charset", "Shift_JIS"}, {"ID", kNipponCp932}});
    // A Shift_JIS request still gets the engine's UTF-8 204 reply back unchanged.
    EXPECT_EQ(plugin.request(request), "PLUGIN/2.0 204 No Content\r\nCharset: UTF-8\r\n\r\n");
}

TEST_F(VemuPluginRequest, TheLengthIsReportedAndTheTextEndsWithNul) {
    const std::string request = pluginMessage("GET", {{"ID", "abc"}});
    long length = -1;
    const char* response =
        plugin.requestRaw(request.data(), static_cast<long>(request.size()), &length);
    ASSERT_GT(length, 0);
    // The reported length excludes the terminating NUL, which sits at response[length].
    EXPECT_EQ(response[length], '\0');
    EXPECT_EQ(statusLine(std::string(response, static_cast<std::size_t>(length))),
              "PLUGIN/2.0 200 OK");
    // A null request of length zero with no length pointer is answered 200, not treated as
    // invalid.
    EXPECT_EQ(statusLine(plugin.requestRaw(nullptr, 0, nullptr)), "PLUGIN/2.0 200 OK");
}

TEST_F(VemuPluginRequest, RequestsTooLongOrWithoutTextAreInvalidAndNeverReachTheEngine) {
    const pid_t engine = enginePid();
    const std::string invalid = "PLUGIN/2.0 400 Invalid Request\r\nCharset: UTF-8\r\n\r\n";
    // 4'194'305 is one byte over the 4'194'304-byte limit.
    const std::string huge(4'194'305, 'a');
    EXPECT_EQ(plugin.request(huge), invalid);
    EXPECT_EQ(plugin.requestRaw(nullptr, 5, nullptr), invalid);
    EXPECT_EQ(plugin.requestRaw("GET", -1, nullptr), invalid);
    const std::string response = get({{"ID", "x"}});
    // Requests reads 1, so none of the three invalid calls reached the engine.
    EXPECT_EQ(headerValue(response, "Requests"), "1");
    EXPECT_EQ(enginePid(), engine);
}

// Each reply yields a Framework Error: the status is kept only when it is an integer from 400 to
// 599, so 599 stays while 399, 600, 200, -500, "500", 500.0 and a missing status become 502; a
// status makes even ok true a failure, and a wire text beside it is not used.
TEST_F(VemuPluginRequest, RefusalsByTheEngineAreFrameworkErrorsWithAnErrorStatus) {
    const pid_t engine = enginePid();
    const struct {
        const char* reply;
        const char* status;
    } cases[] = {
        {R"({"ok":false,"status":500,"error":"x"})", "500"},
        {R"({"ok":false,"status":404})", "404"},
        {R"({"ok":true,"status":503})", "503"},
        {R"({"status":400,"wire":"PLUGIN/2.0 200 OK\r\n\r\n"})", "400"},
        {R"({"ok":false,"status":599})", "599"},
        // Never a success status for a failed request.
        {R"({"ok":false,"status":200})", "502"},
        {R"({"ok":true,"status":204})", "502"},
        {R"({"ok":false,"status":399})", "502"},
        {R"({"ok":false,"status":600})", "502"},
        {R"({"ok":false,"status":-500})", "502"},
        {R"({"ok":false,"status":"500"})", "502"},
        {R"({"ok":false,"status":500.0})", "502"},
        {R"({"ok":false,"status":18446744073709551615})", "502"},
        {R"({"ok":false})", "502"},
        {R"({})", "502"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(get({{"X-Reply", c.reply}}), std::string("PLUGIN/2.0 ") + c.status +
                                                   " Framework Error\r\nCharset: UTF-8\r\n\r\n");
        EXPECT_EQ(enginePid(), engine);
    }
    expectEngineKept(engine);
}

// These failures end the exchange itself: unparsable or wrongly typed replies, the X-Die case and
// a 4'194'304-byte reply all answer helper failure and stop the engine.
TEST_F(VemuPluginRequest, ExchangeFailuresAnswerHelperFailureAndStopTheEngine) {
    const struct {
        const char* header;
        const char* value;
    } cases[] = {
        {"X-Reply", "not json"},
        {"X-Reply", "[1]"},
        {"X-Reply", R"({"ok":1,"wire":"PLUGIN/2.0 200 OK\r\n\r\n"})"},
        {"X-Reply", R"({"ok":true,"wire":5})"},
        {"X-Die", "1"},
        {"X-Reply-Size", "4194304"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.header) + ": " + c.value);
        // Reloading each time is needed because the previous case stopped the engine.
        ASSERT_TRUE(load());
        const pid_t engine = enginePid();
        EXPECT_EQ(get({{c.header, c.value}}), kHelperFailure);
        expectEngineStopped(engine);
    }
}

// The plug-in writes to an engine that is gone: the host must survive.
TEST_F(VemuPluginRequest, AnEngineThatDiedAfterLoadingGivesHelperFailureThenNotLoaded) {
    const pid_t engine = enginePid();
    // The engine is killed and reaped first, so the next write goes to a pipe with no reader.
    ASSERT_EQ(kill(engine, SIGKILL), 0);
    ASSERT_TRUE(awaitExit(engine));
    EXPECT_EQ(get({{"ID", "x"}}), kHelperFailure);
    expectEngineStopped(engine);
}

// Failures found before the request line is written, or after the whole
// reply has been read, leave the engine and its unsaved state alone.
TEST_F(VemuPluginRequest, FailuresWhileInStepWithTheEngineKeepIt) {
    const pid_t engine = enginePid();
    // Within the request limit, but its JSON line (with escapes) is not.
    const std::string huge = pluginMessage("GET", {{"ID", std::string(4'194'304 - 24, 'a')}});
    const std::vector<std::string> requests = {
        pluginMessage("GET", {{"Charset", "no-such-charset"}, {"ID", "x"}}),
        pluginMessage("GET", {{"Charset", "Shift_JIS "}, {"ID", "x"}}),
        pluginMessage("GET", {{"Charset", "Shift_JIS"}, {"ID", "\x93"}}),
        pluginMessage("GET", {{"ID", "\xff\xfe"}}),
        pluginMessage("GET", {{"Charset", "UTF-8"}, {"ID", "\xc3"}}),
        huge,
        pluginMessage("GET", {{"X-Reply-Charset", "no-such-charset"}}),
        pluginMessage("GET", {{"X-Reply-Charset", "ascii"}, {"ID", kNipponUtf8}}),
    };
    ASSERT_EQ(huge.size(), 4'194'304u);
    for (const std::string& request : requests) {
        SCOPED_TRACE(request.substr(0, 60));
        EXPECT_EQ(plugin.request(request), kHelperFailure);
    }
    const std::string response = get({{"ID", "after"}});
    // Requests reads 3: only the two reply-charset cases were answered by the engine before their
    // replies failed to convert, plus this request.
    EXPECT_EQ(headerValue(response, "Requests"), "3");
    EXPECT_EQ(enginePid(), engine);
}

TEST_F(VemuPluginRequest, ARefusedHostOperationGives501AndTheNextRequestIsClean) {
    const pid_t engine = enginePid();
    // The refusal turns into 501, and expectEngineKept shows the engine keeps serving after it.
    EXPECT_EQ(get({{"X-Host-Op", R"({"host_op":"fmo","params":{"operation":"read"}})"}}),
              "PLUGIN/2.0 501 Host Capability Unavailable\r\nCharset: UTF-8\r\n\r\n");
    expectEngineKept(engine);
}

TEST_F(VemuPluginRequest, CallsFromManyThreadsAreServedOneAtATime) {
    constexpr int kThreads = 4;
    constexpr int kEach = 25;
    std::vector<std::thread> threads;
    const std::string request = pluginMessage("GET", {{"ID", "x"}});
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; ++i) {
                long length = 0;
                plugin.requestRaw(request.data(), static_cast<long>(request.size()), &length);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // 4 threads × 25 calls = 100, plus this get makes 101; every call from every thread must have
    // been counted by the engine.
    EXPECT_EQ(headerValue(get({{"ID", "x"}}), "Requests"), std::to_string(kThreads * kEach + 1));
}

}  // namespace
