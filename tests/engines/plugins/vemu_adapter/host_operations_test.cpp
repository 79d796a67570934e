// The host operations TavraVemuPlugin serves while its engine runs a request:
// SAORI back-ends, the local web helper, refusals and the per-exchange limit.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/plugin_test_texts.h"
#include "support/vemu_plugin_fixture.h"

namespace {

using namespace tavra::testing;
using nlohmann::json;

// The answer the engine receives for any refused operation. JSON objects compare equal whatever
// their key order.
const json kRefusal = {
    {"error", "host operation unavailable in plugin adapter"}, {"ok", false}, {"status", 501}};
// The exact response a refusal turns the whole request into: status line, charset header and an
// empty body.
const std::string kUnavailable =
    "PLUGIN/2.0 501 Host Capability Unavailable\r\nCharset: UTF-8\r\n\r\n";

class VemuPluginHostOperations : public VemuPluginFixture {
protected:
    // Every test starts with the SAORI back-ends and a web helper in "ready" mode, and with the
    // plug-in loaded.
    void SetUp() override {
        json settings = TemporaryBundle::defaultSettings();
        addSaoriBackends(settings);
        addWebHelper(settings);
        configure(settings);
    }

    // Tests that need other settings call this again after SetUp, so the plug-in is loaded a
    // second time from the rewritten adapter.json.
    void configure(const json& settings) {
        bundle.writeSettings(settings);
        ASSERT_TRUE(load());
    }

    // Runs the host-operation lines in one request; returns the response.
    std::string run(const std::vector<std::string>& operations) {
        // Each operation becomes its own X-Host-Op header in the given order. The Host-Answers
        // array comes back in that same order.
        HeaderLines headers;
        for (const std::string& operation : operations)
            headers.emplace_back("X-Host-Op", operation);
        return get(headers);
    }

    static json answers(const std::string& response) {
        // Host-Answers holds a JSON array with one element per host operation of the exchange.
        return json::parse(headerValue(response, "Host-Answers"));
    }

    // The answer to the engine's last host operation, as it received it.
    json lastAnswer() const {
        const std::string log = bundle.ghostFile("host_answers.log");
        // The log ends with a newline, so `end` indexes that last '\n'. Searching back from end -
        // 1 finds the newline before the last line. For "a\nb\n": end is 3, rfind gives 1, and
        // substr(2) is "b\n". With only one line, rfind returns npos and npos + 1 wraps to 0, so
        // the whole log is parsed.
        const std::size_t end = log.size() - 1;
        return json::parse(log.substr(log.rfind('\n', end - 1) + 1));
    }

    // The SAORI log sits in the saori folder beside the ghost folder, reached through the ghost
    // folder's parent.
    std::string saoriLog() const { return bundle.ghostFile("../saori/saori.log"); }
    std::string webLog() const { return bundle.ghostFile("web_helper.log"); }
};

TEST_F(VemuPluginHostOperations, SaoriBackendLoadsAnswersAndUnloads) {
    // Three spellings reach the back-end configured as saori/test.dll: backslashes with capitals,
    // a leading "./", and capitals only. The requested name is therefore folded before lookup.
    const std::string response =
        run({saoriOperation("saori_load", ".\\SAORI\\Test.dll"),
             saoriOperation("saori_request", "./saori/test.dll", saoriRequestText("echo", "hi")),
             saoriOperation("saori_unload", "saori/TEST.dll")});
    EXPECT_EQ(statusLine(response), "PLUGIN/2.0 200 OK");
    EXPECT_EQ(answers(response), json::parse(R"([{"ok":true},
                  {"ok":true,"response":"SAORI/1.0 200 OK\r\nCharset: UTF-8\r\nResult: hi\r\n\r\n","status":200},
                  {"ok":true}])"));
    const std::string folder = (bundle.resources() / "saori").string() + "/";
    // The back-end is loaded once with its own folder (ending in "/") as argument, then answers
    // once and is unloaded once.
    EXPECT_EQ(saoriLog(), "plain load " + folder + "\nplain request echo\nplain unload\n");
}

TEST_F(VemuPluginHostOperations, SaoriAnswersThatSucceed) {
    const struct {
        const char* module;
        const char* command;
        const char* response;
    } cases[] = {
        {"saori/test.dll", "nocontent", "SAORI/1.0 204 No Content\r\n\r\n"},
        {"saori/test.dll", "sjis",
         "SAORI/1.0 200 OK\r\nCharset: Shift_JIS\r\nResult: \xe6\x97\xa5\xe6\x9c\xac\r\n\r\n"},
        {"saori/short.dll", "echo", "SAORI/1.0 200 OK\r\nCharset: UTF-8\r\nResult: \r\n\r\n"},
    };
    // Each answer's status is 200 whatever the SAORI status was (204 in the first case). In the
    // Shift_JIS case the Result bytes come back in UTF-8 while the Charset line is kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string response =
            run({saoriOperation("saori_request", c.module, saoriRequestText(c.command))});
        EXPECT_EQ(statusLine(response), "PLUGIN/2.0 200 OK");
        EXPECT_EQ(answers(response).at(0),
                  (json{{"ok", true}, {"response", c.response}, {"status", 200}}));
    }
}

// Each refusal turns the request into 501; the engine keeps running.
TEST_F(VemuPluginHostOperations, SaoriOperationsThatCannotBeServedAreRefused) {
    // The pid is taken once: no refusal may restart or stop the engine.
    const pid_t engine = enginePid();
    const struct {
        const char* name;
        std::string operation;
        json answer;
    } cases[] = {
        {"back-end error status",
         saoriOperation("saori_request", "saori/test.dll", saoriRequestText("refuse")),
         {{"ok", false},
          {"response", "SAORI/1.0 400 Bad Request\r\nCharset: UTF-8\r\n\r\n"},
          {"status", 501}}},
        {"no answer", saoriOperation("saori_request", "saori/test.dll", saoriRequestText("null")),
         kRefusal},
        {"answer over 4 MiB",
         saoriOperation("saori_request", "saori/test.dll", saoriRequestText("toomuch")), kRefusal},
        {"negative length",
         saoriOperation("saori_request", "saori/test.dll", saoriRequestText("negative")), kRefusal},
        // Fits the back-end limit but not the answer line.
        {"answer too long for a line",
         saoriOperation("saori_request", "saori/test.dll", saoriRequestText("max")), kRefusal},
        {"answer not UTF-8",
         saoriOperation("saori_request", "saori/test.dll", saoriRequestText("badutf8")), kRefusal},
        {"module not configured", saoriOperation("saori_load", "saori/other.dll"), kRefusal},
        {"unload of a module not configured", saoriOperation("saori_unload", "saori/other.dll"),
         kRefusal},
        {"library missing", saoriOperation("saori_load", "saori/missing.dll"), kRefusal},
        {"load entry fails", saoriOperation("saori_load", "saori/loadfails.dll"), kRefusal},
        {"no request entry", saoriOperation("saori_load", "saori/norequest.dll"), kRefusal},
        {"unknown operation", saoriOperation("saori_other", "saori/test.dll"), kRefusal},
        {"fmo", R"({"host_op":"fmo","params":{"operation":"read","params":{"name":"X"}}})",
         kRefusal},
        {"file", R"({"host_op":"file","params":{}})", kRefusal},
    };
    // Only the back-end error case keeps the SAORI response in its answer. Its status is still
    // 501, like every other refusal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(get({{"X-Host-Op", c.operation}}), kUnavailable);
        EXPECT_EQ(lastAnswer(), c.answer);
        EXPECT_EQ(enginePid(), engine);
    }
    // After all the refusals, an ordinary request on the same engine still succeeds.
    EXPECT_EQ(statusLine(get({{"ID", "x"}})), "PLUGIN/2.0 200 OK");
}

TEST_F(VemuPluginHostOperations, KeysWithCapitalsNeverMatchAModule) {
    json settings = TemporaryBundle::defaultSettings();
    addSaoriBackends(settings);
    // The configured key keeps its capitals while the requested name is folded to lower case, so
    // the two never meet.
    settings["saori_backends"] = {{"SAORI/Test.dll", "saori/saori_test.so"}};
    configure(settings);
    EXPECT_EQ(run({saoriOperation("saori_load", "SAORI/Test.dll")}), kUnavailable);
}

TEST_F(VemuPluginHostOperations, UnloadingAModuleThatIsNotLoadedSucceeds) {
    // Unloading a module that was never loaded answers ok without calling the back-end at all,
    // which the empty log shows.
    const std::string response = run({saoriOperation("saori_unload", "saori/test.dll")});
    EXPECT_EQ(answers(response), json::parse(R"([{"ok":true}])"));
    EXPECT_EQ(saoriLog(), "");
}

// Unlike refusals, these cases answer 502 and stop the engine. That is why each case loads the
// plug-in again first.
TEST_F(VemuPluginHostOperations, BrokenSaoriSetupsEndTheExchange) {
    const struct {
        const char* name;
        std::string operation;
    } cases[] = {
        {"answer in a charset it cannot be converted from",
         saoriOperation("saori_request", "saori/test.dll", saoriRequestText("badsjis"))},
        {"library outside Resources", saoriOperation("saori_load", "saori/outside.dll")},
        {"no inner params", R"({"host_op":"plugin","params":{"operation":"saori_load"}})"},
        {"no params", R"({"host_op":"plugin"})"},
        {"host_op not text", R"({"host_op":1,"params":{}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(load());
        const pid_t engine = enginePid();
        EXPECT_EQ(run({c.operation}), kHelperFailure);
        EXPECT_TRUE(isGone(engine));
    }
}

TEST_F(VemuPluginHostOperations, BackEndsAreUnloadedWheneverTheEngineStops) {
    run({saoriOperation("saori_load", "saori/test.dll"),
         saoriOperation("saori_load", "saori/short.dll")});
    // Unloading the plug-in unloads both back-ends, with the one loaded last (short) unloaded
    // first.
    plugin.unload();
    EXPECT_NE(saoriLog().find("plain unload"), std::string::npos);
    EXPECT_LT(saoriLog().find("short unload"), saoriLog().find("plain unload"));

    ASSERT_TRUE(load());
    run({saoriOperation("saori_load", "saori/test.dll")});
    get({{"X-Die", "1"}});
    const std::string log = saoriLog();
    // An engine that dies mid-request still has its back-end unloaded. "plain unload\n" is 13
    // characters, so the log must end with exactly that line.
    EXPECT_EQ(log.substr(log.size() - 13), "plain unload\n");
}

TEST_F(VemuPluginHostOperations, HostOperationsUpTo255PerExchange) {
    const std::string operation = saoriOperation("saori_unload", "saori/test.dll");
    // X-Host-Ops repeats one operation the given number of times within a single exchange. 255 is
    // accepted, with one answer each.
    const std::string fine = get({{"X-Host-Ops", "255 " + operation}});
    EXPECT_EQ(statusLine(fine), "PLUGIN/2.0 200 OK");
    EXPECT_EQ(answers(fine).size(), 255u);
    const pid_t engine = enginePid();
    EXPECT_EQ(get({{"X-Host-Ops", "256 " + operation}}), kHelperFailure);
    EXPECT_TRUE(isGone(engine));
    // Going over the limit stops the engine, and the plug-in does not start a new one for the next
    // request.
    EXPECT_EQ(statusLine(get({{"ID", "x"}})), "PLUGIN/2.0 503 Not Loaded");
}

TEST_F(VemuPluginHostOperations, TheWebHelperStartsOnceWithTheGhostAndTheHostsId) {
    const json started = {{"exit_code", 0}, {"ok", true}, {"status", 200}};
    const std::string ghostCommand = (bundle.ghost() / "localweb/qev_server.exe").string();
    // A backslash path, a slash path and an absolute path under the ghost folder all name the same
    // helper. All three succeed.
    const std::string response =
        run({executeOperation("localweb\\qev_server.exe"),
             executeOperation("localweb/qev_server.exe"), executeOperation(ghostCommand)});
    EXPECT_EQ(answers(response), json::array({started, started, started}));
    const std::string log = webLog();
    const std::string expectedTail =
        " " + bundle.ghost().string() + " " + std::to_string(getpid()) + "\n";
    ASSERT_EQ(log.rfind("start ", 0), 0u);
    // Exactly one log line means the helper was started only once. Its tail carries the ghost
    // folder and this test process's id, because the plug-in runs inside this process.
    EXPECT_EQ(log.find('\n'), log.size() - 1);
    EXPECT_EQ(log.substr(log.size() - expectedTail.size()), expectedTail);

    // "start " is 6 characters, so stol reads the pid and stops at the following space.
    const pid_t pid = static_cast<pid_t>(std::stol(log.substr(6)));
    plugin.unload();
    // Unloading the plug-in terminates the helper, and the log records that with "term <pid>".
    EXPECT_NE(webLog().find("term " + std::to_string(pid)), std::string::npos);
    EXPECT_TRUE(isGone(pid));
}

TEST_F(VemuPluginHostOperations, AWebHelperThatEndedIsStartedAgain) {
    run({executeOperation("localweb/qev_server.exe")});
    const pid_t first = static_cast<pid_t>(std::stol(webLog().substr(6)));
    ASSERT_EQ(kill(first, SIGKILL), 0);
    ASSERT_TRUE(awaitExit(first));
    // With the first helper dead, the next execute starts a new one. This leaves a second "start"
    // line after the first.
    EXPECT_EQ(statusLine(run({executeOperation("localweb/qev_server.exe")})), "PLUGIN/2.0 200 OK");
    EXPECT_TRUE(isGone(first));
    EXPECT_EQ(webLog().rfind("start ", 0), 0u);
    EXPECT_NE(webLog().find("\nstart "), std::string::npos);
}

TEST_F(VemuPluginHostOperations, OtherProgramStartsAreRefused) {
    const std::string cases[] = {
        executeOperation("localweb/qev_server.exe", true),
        executeOperation("localweb/qev_server.exe", false, "--port 1"),
        executeOperation("localweb/other.exe"),
        executeOperation("LOCALWEB/qev_server.exe"),
        executeOperation(""),
        R"({"host_op":"execute","params":{"command":"localweb/qev_server.exe"}})",
    };
    // The loop stops before the last case, which is kept as the one start that succeeds. Waiting,
    // arguments, another program, capitals and an empty command are all refused.
    for (std::size_t i = 0; i + 1 < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i]);
        EXPECT_EQ(run({cases[i]}), kUnavailable);
    }
    // The refusals never started a helper, because the log is still empty.
    EXPECT_EQ(webLog(), "");
    // Defaults: no "wait" and no "arguments" mean a detached start.
    EXPECT_EQ(statusLine(run({cases[std::size(cases) - 1]})), "PLUGIN/2.0 200 OK");
}

TEST_F(VemuPluginHostOperations, WithoutAConfiguredWebHelperNothingStarts) {
    // These settings have no qev_http_helper, and loading again replaces those of SetUp.
    json settings = TemporaryBundle::defaultSettings();
    configure(settings);
    EXPECT_EQ(run({executeOperation("localweb/qev_server.exe")}), kUnavailable);
    EXPECT_EQ(webLog(), "");
}

TEST_F(VemuPluginHostOperations, TheReadyLineDecidesTheStart) {
    const struct {
        const char* mode;
        bool started;
    } cases[] = {
        {"split", true}, {"stubborn", true}, {"garbage", false}, {"exit", false}, {"silent", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        json settings = TemporaryBundle::defaultSettings();
        addWebHelper(settings, c.mode);
        // Removing the log lets substr(6) read this case's own start line. Even a start that was
        // refused left a pid in the log.
        std::filesystem::remove(bundle.ghost() / "web_helper.log");
        configure(settings);
        const std::string response = run({executeOperation("localweb/qev_server.exe")});
        EXPECT_EQ(statusLine(response),
                  c.started ? "PLUGIN/2.0 200 OK" : "PLUGIN/2.0 501 Host Capability Unavailable");
        const pid_t helper = static_cast<pid_t>(std::stol(webLog().substr(6)));
        if (!c.started) {
            // A helper whose ready line was not accepted must already be gone before unload.
            EXPECT_TRUE(isGone(helper));
        }
        // Unloading in every case makes the next configure load from scratch and must end the
        // helper in all modes.
        plugin.unload();
        EXPECT_TRUE(isGone(helper));
    }
}

}  // namespace
