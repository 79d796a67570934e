// TavraVemuPlugin end to end: the built plug-in, loaded the way the host
// loads it, running the real engine on the tests' own dictionaries and on the
// sample ghost.

#ifdef TAVRA_TEST_VEMU_CORE

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/plugin_test_texts.h"
#include "support/standard_error_capture.h"
#include "support/vemu_core_plugin_fixture.h"

namespace {

using namespace tavra::testing;
using nlohmann::json;

const std::string kHelloUtf8 = "\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf";
const std::string kHelloCp932 = "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd";
const std::string kNoContent = "PLUGIN/2.0 204 No Content\r\nCharset: UTF-8\r\n\r\n";

// The test ghost, in UTF-8. A GET is answered with its ID, the greeting of
// the CP932 dictionary and two globals, in the charset the request named; a
// NOTIFY with 204, remembering its ID. The ID "malformed" gets a text that is
// no PLUGIN response.
const std::string kMainDictionary = std::string(kHeaderFunctions) + R"dic(
request {
    _wire = _argv[0]
    _lines = _wire
    SETDELIM(_lines, CRLF)
    _id = Header(_wire, "ID")
    _charset = Header(_wire, "Charset")
    requests = requests + 1
    if _lines[0] == "NOTIFY PLUGIN/2.0" {
        notified = _id
        "PLUGIN/2.0 204 No Content%(CRLF)Charset: UTF-8%(CRLF)%(CRLF)"
    }
    elseif _id == "malformed" {
        "not a PLUGIN response"
    }
    else {
        "PLUGIN/2.0 200 OK%(CRLF)Charset: %(_charset)%(CRLF)Value: %(_id)%(CRLF)Greeting: %(Greeting)%(CRLF)Requests: %(requests)%(CRLF)Notified: %(notified)%(CRLF)%(CRLF)"
    }
}

load {
    ghost = _argv[0]
}
)dic";

// A dictionary in CP932 (its comment too), which the engine converts when it
// loads it.
const std::string kGreetingDictionary =
    "// \x88\xa5\x8e\x41\nGreeting {\n    \"" + kHelloCp932 + "\"\n}\n";

std::string answer(const std::string& charset, const std::string& value,
                   const std::string& greeting, int requests, const std::string& notified) {
    return "PLUGIN/2.0 200 OK\r\nCharset: " + charset + "\r\nValue: " + value +
           "\r\nGreeting: " + greeting + "\r\nRequests: " + std::to_string(requests) +
           "\r\nNotified: " + notified + "\r\n\r\n";
}

class VemuCoreEndToEnd : public VemuCorePluginFixture {
protected:
    void SetUp() override {
        useDictionaries({{"main.dic", "UTF-8", kMainDictionary},
                         {"greeting.dic", "Shift_JIS", kGreetingDictionary}});
    }

    std::string request(const std::string& method, const HeaderLines& headers) {
        return plugin.request(pluginMessage(method, headers));
    }

    // The save file as the engine writes it, with these globals.
    std::string saved(int requests, const std::string& notified) const {
        return R"({"ghost":{"delimiter":",","t":"s","v":")" + bundle.ghost().string() +
               R"(/"},"notified":{"delimiter":",","t":"s","v":")" + notified +
               R"("},"requests":{"delimiter":",","t":"i","v":)" + std::to_string(requests) + "}}";
    }
};

TEST_F(VemuCoreEndToEnd, AnswersGetAndNotifyInUtf8AndCp932AndSavesAtUnload) {
    ASSERT_TRUE(load());
    const pid_t engine = runningEngine();
    ASSERT_GT(engine, 0);
    EXPECT_EQ(request("GET", {{"Charset", "UTF-8"}, {"ID", kNipponUtf8}}),
              answer("UTF-8", kNipponUtf8, kHelloUtf8, 1, ""));
    EXPECT_EQ(request("NOTIFY", {{"Charset", "UTF-8"}, {"ID", "OnBoot"}}), kNoContent);
    EXPECT_EQ(request("GET", {{"Charset", "Shift_JIS"}, {"ID", kNipponCp932}}),
              answer("Shift_JIS", kNipponCp932, kHelloCp932, 3, "OnBoot"));
    // The engine is given UTF-8 whatever the request's charset.
    EXPECT_EQ(request("NOTIFY", {{"Charset", "Shift_JIS"}, {"ID", kNipponCp932}}), kNoContent);
    EXPECT_EQ(request("GET", {{"ID", "x"}}), answer("", "x", kHelloUtf8, 5, kNipponUtf8));
    EXPECT_EQ(savedVariables(), "");

    plugin.unload();
    EXPECT_TRUE(isGone(engine));
    EXPECT_EQ(savedVariables(), saved(5, kNipponUtf8));
    EXPECT_EQ(get({{"ID", "x"}}), kNotLoaded);
}

// Only an unload saves: a load that replaces a running engine kills it.
TEST_F(VemuCoreEndToEnd, TheNextLoadRestoresWhatTheLastUnloadSaved) {
    ASSERT_TRUE(load());
    request("NOTIFY", {{"ID", "first"}});
    plugin.unload();
    ASSERT_EQ(savedVariables(), saved(1, "first"));

    ASSERT_TRUE(load());
    const pid_t engine = runningEngine();
    EXPECT_EQ(request("GET", {{"ID", "a"}}), answer("", "a", kHelloUtf8, 2, "first"));
    ASSERT_TRUE(load());
    EXPECT_TRUE(isGone(engine));
    EXPECT_EQ(savedVariables(), saved(1, "first"));
    EXPECT_EQ(request("GET", {{"ID", "b"}}), answer("", "b", kHelloUtf8, 2, "first"));
    plugin.unload();
    EXPECT_EQ(savedVariables(), saved(2, "first"));
}

// Refusals by the engine come back as framework errors with its status; the
// engine runs on with its globals.
TEST_F(VemuCoreEndToEnd, RefusalsByTheEngineKeepIt) {
    ASSERT_TRUE(load());
    const pid_t engine = runningEngine();
    const struct {
        const char* name;
        std::string request;
        const char* status;
    } cases[] = {
        {"no closing blank line", "GET PLUGIN/2.0\r\nID: x\r\n", "400"},
        {"unknown start line", "GET PLUGIN/3.0\r\nID: x\r\n\r\n", "400"},
        {"NUL byte", std::string("GET PLUGIN/2.0\r\nID: \0\r\n\r\n", 25), "400"},
        {"empty request", "", "400"},
        {"answer that is no PLUGIN response", pluginMessage("GET", {{"ID", "malformed"}}), "502"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plugin.request(c.request), std::string("PLUGIN/2.0 ") + c.status +
                                                 " Framework Error\r\nCharset: UTF-8\r\n\r\n");
        EXPECT_EQ(runningEngine(), engine);
    }
    // Only the last refusal ran the dictionary.
    EXPECT_EQ(request("GET", {{"ID", "x"}}), answer("", "x", kHelloUtf8, 2, ""));
}

// The plug-in passes requests of up to 4 MiB; the engine itself takes no
// more than 1 MiB and refuses the rest, keeping its state.
TEST_F(VemuCoreEndToEnd, TheEngineTakesRequestsOfUpTo1MiB) {
    const auto requestOfSize = [](std::size_t size) {
        const std::size_t frame = pluginMessage("GET", {{"ID", "big"}, {"Pad", ""}}).size();
        return pluginMessage("GET", {{"ID", "big"}, {"Pad", std::string(size - frame, 'p')}});
    };
    ASSERT_TRUE(load());
    EXPECT_EQ(plugin.request(requestOfSize(1'048'577)),
              "PLUGIN/2.0 400 Framework Error\r\nCharset: UTF-8\r\n\r\n");
    EXPECT_EQ(plugin.request(requestOfSize(1'048'576)), answer("", "big", kHelloUtf8, 1, ""));
}

TEST_F(VemuCoreEndToEnd, WithoutARequestFunctionEveryRequestIsAFrameworkError) {
    useDictionaries({{"main.dic", "UTF-8", "Other {\n    \"x\"\n}\n"}});
    ASSERT_TRUE(load());
    EXPECT_EQ(get({{"ID", "x"}}), "PLUGIN/2.0 501 Framework Error\r\nCharset: UTF-8\r\n\r\n");
    EXPECT_GT(runningEngine(), 0);
}

// Writing to the pipe of an engine that is gone must not raise SIGPIPE in
// the host: this test process is the host.
TEST_F(VemuCoreEndToEnd, AnEngineKilledAfterLoadingGivesHelperFailureThenNotLoaded) {
    ASSERT_TRUE(load());
    ASSERT_EQ(request("NOTIFY", {{"ID", "before"}}), kNoContent);
    const pid_t engine = runningEngine();
    ASSERT_GT(engine, 0);
    ASSERT_EQ(kill(engine, SIGKILL), 0);
    ASSERT_TRUE(awaitExit(engine));
    EXPECT_EQ(get({{"ID", "x"}}), kHelperFailure);
    EXPECT_TRUE(isGone(engine));
    EXPECT_EQ(get({{"ID", "x"}}), kNotLoaded);
    EXPECT_EQ(savedVariables(), "");
    // A fresh load starts over, without the lost globals.
    ASSERT_TRUE(load());
    EXPECT_EQ(request("GET", {{"ID", "again"}}), answer("", "again", kHelloUtf8, 1, ""));
}

TEST_F(VemuCoreEndToEnd, LoadsThatAreRefusedSayWhyOnTheHostsStandardError) {
    const TemporaryFolder outside;
    std::filesystem::copy_file(bundle.ghost() / "main.dic", outside.path() / "main.dic");
    std::filesystem::create_directory_symlink(outside.path(), bundle.resources() / "linked");
    std::filesystem::create_symlink(outside.path() / "main.dic", bundle.ghost() / "link.dic");
    const std::string escapes = "[TavraVemuPlugin] load failed: package path escapes resources\n";
    const struct {
        const char* name;
        std::function<void(json&)> change;
        std::string line;
    } cases[] = {
        {"a dictionary the engine does not find",
         [](json& s) {
             s["load"]["dic_entries"].push_back({{"encoding", ""}, {"path", "missing.dic"}});
         },
         "[TavraVemuPlugin] load rejected: status=200 unavailable=0\n"},
        {"no dictionary the engine finds",
         [](json& s) {
             s["load"]["dic_entries"] = {{{"encoding", ""}, {"path", "missing.dic"}}};
         },
         "[TavraVemuPlugin] load rejected: status=500 unavailable=0\n"},
        {"ghost root above Resources", [](json& s) { s["load"]["ghost_root"] = "../ghost"; },
         escapes},
        {"ghost root linked out of Resources", [](json& s) { s["load"]["ghost_root"] = "linked"; },
         escapes},
        {"ghost root absolute", [&](json& s) { s["load"]["ghost_root"] = outside.path().string(); },
         "[TavraVemuPlugin] load failed: absolute package path\n"},
        {"dictionary above the ghost folder",
         [](json& s) {
             s["load"]["dic_entries"].push_back({{"encoding", ""}, {"path", "../adapter.json"}});
         },
         escapes},
        {"dictionary linked out of the ghost folder",
         [](json& s) {
             s["load"]["dic_entries"].push_back({{"encoding", ""}, {"path", "link.dic"}});
         },
         escapes},
        {"dictionary absolute",
         [&](json& s) {
             s["load"]["dic_entries"].push_back(
                 {{"encoding", ""}, {"path", (outside.path() / "main.dic").string()}});
         },
         "[TavraVemuPlugin] load failed: absolute package path\n"},
        {"save file above Resources", [](json& s) { s["load"]["save_file"] = "../save.cfg"; },
         escapes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json settings = TemporaryBundle::defaultSettings();
        settings["load"]["dic_entries"] = {{{"encoding", "UTF-8"}, {"path", "main.dic"}}};
        c.change(settings);
        bundle.writeSettings(settings);
        StandardErrorCapture capture;
        const bool loaded = load();
        EXPECT_EQ(capture.finish(), c.line);
        EXPECT_FALSE(loaded);
        EXPECT_EQ(runningEngine(), -1);
        EXPECT_EQ(get({{"ID", "x"}}), kNotLoaded);
    }
}

// The sample ghost of the repository, dictionaries in UTF-8 and CP932.
class SampleGhostEndToEnd : public VemuCorePluginFixture {
protected:
    void SetUp() override {
        const std::filesystem::path sample =
            std::filesystem::path(TAVRA_SOURCE_DIR) / "samples/ghost";
        std::filesystem::copy(sample / "dic", bundle.ghost() / "dic");
        json settings = TemporaryBundle::defaultSettings();
        settings["load"]["dic_entries"] = {
            {{"encoding", ""}, {"path", "dic/crlf.dic"}},
            {{"encoding", "utf-8"}, {"path", "dic/framework.dic"}},
            {{"encoding", "utf-8"}, {"path", "dic/talk.dic"}},
            {{"encoding", "Shift_JIS"}, {"path", "dic/talk_cp932.dic"}}};
        bundle.writeSettings(settings);
    }
};

TEST_F(SampleGhostEndToEnd, LoadsAnswersItsMenuAndSavesItsFolderAtUnload) {
    ASSERT_TRUE(load());
    const std::string menu =
        "PLUGIN/2.0 200 OK\r\nCharset: UTF-8\r\nScript: \\0\\s[0]You opened the menu of the sample "
        "plug-in.\\e\r\n\r\n";
    EXPECT_EQ(plugin.request(pluginMessage("GET", {{"Charset", "UTF-8"}, {"ID", "OnMenuExec"}})),
              menu);
    // The answer names its own charset, whatever the request's was.
    EXPECT_EQ(
        plugin.request(pluginMessage("GET", {{"Charset", "Shift_JIS"}, {"ID", "OnMenuExec"}})),
        menu);
    EXPECT_EQ(plugin.request(pluginMessage("NOTIFY", {{"ID", "OnOtherEvent"}})), kNoContent);
    plugin.unload();
    EXPECT_EQ(savedVariables(), R"({"ghostpath":{"delimiter":",","t":"s","v":")" +
                                    bundle.ghost().string() + R"(/"}})");
}

}  // namespace

#endif  // TAVRA_TEST_VEMU_CORE
