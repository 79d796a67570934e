// Loading TavraVemuPlugin as a host does: the load line it sends, which
// engine answers it accepts, and what it refuses before starting anything.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "support/standard_error_capture.h"
#include "support/vemu_plugin_fixture.h"

namespace {

using namespace tavra::testing;
using nlohmann::json;

using VemuPluginLoad = VemuPluginFixture;

// Parses only the text before the first newline of the engine's record of what it received; if
// there is no newline, find returns npos and substr keeps the whole text.
json firstLoadLine(const TemporaryBundle& bundle) {
    const std::string text = bundle.ghostFile("load_line.json");
    return json::parse(text.substr(0, text.find('\n')));
}

// The user's own keys (fncdepth 40, the extra object) pass through unchanged, while host_execute
// arrives as true although the settings say false, and ghost_root and save_file arrive as absolute
// paths under the bundle's ghost folder.
TEST_F(VemuPluginLoad, SendsTheConfiguredLoadObjectWithAbsolutePathsAndHostExecution) {
    json settings = TemporaryBundle::defaultSettings();
    settings["load"]["fncdepth"] = 40;
    settings["load"]["extra"] = {{"kept", true}};
    settings["load"]["host_execute"] = false;
    bundle.writeSettings(settings);
    ASSERT_TRUE(load());
    const json line = firstLoadLine(bundle);
    EXPECT_EQ(line.at("cmd"), "load");
    EXPECT_EQ(line.at("host_execute"), true);
    EXPECT_EQ(line.at("ghost_root"), bundle.ghost().string());
    EXPECT_EQ(line.at("save_file"), (bundle.ghost() / "save.cfg").string());
    EXPECT_EQ(line.at("dic_entries"), settings["load"]["dic_entries"]);
    EXPECT_EQ(line.at("encoding"), "auto");
    EXPECT_EQ(line.at("fncdepth"), 40);
    EXPECT_EQ(line.at("extra"), settings["load"]["extra"]);
    // A successful load leaves the engine running rather than ending it after the handshake.
    EXPECT_FALSE(hasEnded(enginePid()));
}

// Unload must deliver its line before the engine is waited for, and afterwards the plug-in answers
// 503 again as if never loaded.
TEST_F(VemuPluginLoad, UnloadSendsTheUnloadLineThenReapsTheEngine) {
    ASSERT_TRUE(load());
    const pid_t engine = enginePid();
    plugin.unload();
    // The engine records the exact unload line it read, trailing newline included.
    EXPECT_EQ(bundle.ghostFile("unloaded"), "unload\n");
    EXPECT_TRUE(isGone(engine));
    EXPECT_EQ(statusLine(get({{"ID", "x"}})), "PLUGIN/2.0 503 Not Loaded");
}

// The first engine is killed, not asked to unload, so it does not save.
TEST_F(VemuPluginLoad, LoadingAgainReplacesTheEngineWithoutUnloadingIt) {
    ASSERT_TRUE(load());
    const pid_t first = enginePid();
    ASSERT_TRUE(load());
    EXPECT_NE(enginePid(), first);
    EXPECT_TRUE(isGone(first));
    EXPECT_EQ(bundle.ghostFile("unloaded"), "");
    // The replacement engine is fully usable straight away.
    EXPECT_EQ(statusLine(get({{"ID", "x"}})), "PLUGIN/2.0 200 OK");
}

// A reply listing loaded dictionaries passes when its string entries name the requested files,
// even spelled differently; a number and an unrelated path in the list do not fail the load, and
// an empty request list matched by an empty reply also loads.
TEST_F(VemuPluginLoad, AcceptsLoadedPathsThatNameTheSameFiles) {
    const std::function<void(json&)> cases[] = {
        [](json& s) {
            s["load"]["stand_in"]["reply"] = {
                {"ok", true}, {"loaded_dics", {7, "/elsewhere.dic", "GHOST/./main.dic"}}};
        },
        [](json& s) {
            s["load"]["dic_entries"] = json::array();
            s["load"]["stand_in"]["reply"] = {{"ok", true}, {"loaded_dics", json::array()}};
        },
    };
    for (const auto& change : cases) {
        json settings = TemporaryBundle::defaultSettings();
        change(settings);
        std::string text = settings.dump();
        // Swaps only the first "GHOST" (5 characters) in the dumped text, so "GHOST/./main.dic"
        // becomes the real ghost path followed by "/./main.dic"; the second case has no
        // placeholder and find returns npos.
        const std::size_t at = text.find("GHOST");
        if (at != std::string::npos) text.replace(at, 5, bundle.ghost().string());
        bundle.writeSettings(json::parse(text));
        // The settings text is streamed into the failure message so a failing case can be told
        // apart.
        EXPECT_TRUE(load()) << text;
    }
}

// Each rejection, whether a dictionary problem, a missing command, a refusal or malformed reply, a
// refused host operation or an engine that exits, must end with load returning false, the started
// engine gone and requests answering 503.
TEST_F(VemuPluginLoad, RejectedLoadsLeaveNoEngine) {
    const struct {
        const char* name;
        std::function<void(json&)> change;
    } cases[] = {
        {"missing dictionary",
         [](json& s) {
             // Appended to the default list, so only this one entry is wrong.
             s["load"]["dic_entries"].push_back({{"path", "missing.dic"}});
         }},
        {"empty dictionary path",
         [](json& s) {
             s["load"]["dic_entries"].push_back({{"path", ""}});
         }},
        {"no command", [](json& s) { s["load"].erase("cmd"); }},
        {"engine refuses",
         [](json& s) {
             // An ok of false fails the load even when a status comes with it.
             s["load"]["stand_in"]["reply"] = {{"ok", false}, {"status", 500}};
         }},
        {"no loaded list",
         [](json& s) {
             // ok alone is not enough; the loaded list must be present.
             s["load"]["stand_in"]["reply"] = {{"ok", true}};
         }},
        {"loaded list not an array",
         [](json& s) {
             s["load"]["stand_in"]["reply"] = {{"ok", true}, {"loaded_dics", "x"}};
         }},
        {"refused host operation",
         [](json& s) {
             s["load"]["stand_in"]["host_ops"] = {{{"host_op", "fmo"}, {"params", json::object()}}};
         }},
        {"reply not an object", [](json& s) { s["load"]["stand_in"]["reply"] = "[1]"; }},
        {"ok not a boolean",
         [](json& s) {
             // ok must be a JSON boolean; the number 1 is refused.
             s["load"]["stand_in"]["reply"] = {{"ok", 1}, {"loaded_dics", json::array()}};
         }},
        {"engine exits", [](json& s) { s["load"]["stand_in"]["exit"] = true; }},
        {"garbage", [](json& s) { s["load"]["stand_in"]["reply"] = "not json"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh default settings, so changes never accumulate across cases
        // sharing one bundle.
        json settings = TemporaryBundle::defaultSettings();
        c.change(settings);
        bundle.writeSettings(settings);
        EXPECT_FALSE(load());
        EXPECT_TRUE(isGone(enginePid()));
        EXPECT_EQ(statusLine(get({{"ID", "x"}})), "PLUGIN/2.0 503 Not Loaded");
    }
}

// Path, type and shape checks all happen before a child is spawned; an engine.pids file in the
// ghost folder would show that one had started.
TEST_F(VemuPluginLoad, BadConfigurationFailsBeforeAnyEngineStarts) {
    const struct {
        const char* name;
        std::function<void(json&)> change;
    } cases[] = {
        {"ghost root escapes", [](json& s) { s["load"]["ghost_root"] = "../x"; }},
        {"ghost root absolute", [](json& s) { s["load"]["ghost_root"] = "/x"; }},
        {"save file escapes", [](json& s) { s["load"]["save_file"] = "ghost/../../s.cfg"; }},
        {"dictionary escapes the ghost",
         [](json& s) {
             // From the ghost folder this names the real adapter.json in Resources, so the refusal
             // comes from leaving the ghost folder, not from a missing file.
             s["load"]["dic_entries"].push_back({{"path", "../adapter.json"}});
         }},
        {"dictionary absolute",
         [](json& s) {
             s["load"]["dic_entries"].push_back({{"path", "/etc/passwd"}});
         }},
        {"helper escapes", [](json& s) { s["helper"] = "../engine"; }},
        {"helper absolute", [](json& s) { s["helper"] = "/bin/true"; }},
        {"helper missing", [](json& s) { s["helper"] = "no-such-engine"; }},
        {"helper not text", [](json& s) { s["helper"] = 1; }},
        {"no load object", [](json& s) { s.erase("load"); }},
        {"no ghost root", [](json& s) { s["load"].erase("ghost_root"); }},
        {"no save file", [](json& s) { s["load"].erase("save_file"); }},
        {"no dictionaries", [](json& s) { s["load"].erase("dic_entries"); }},
        {"dictionaries not an array", [](json& s) { s["load"]["dic_entries"] = json::object(); }},
        {"dictionary without path",
         [](json& s) { s["load"]["dic_entries"].push_back(json::object()); }},
        {"settings not an object", [](json& s) { s = json::array(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json settings = TemporaryBundle::defaultSettings();
        c.change(settings);
        bundle.writeSettings(settings);
        EXPECT_FALSE(load());
        EXPECT_FALSE(std::filesystem::exists(bundle.ghost() / "engine.pids"));
    }
}

// The first complete JSON value is used and anything after it ignored, but a leading // comment
// makes the parse fail, and so does a missing file.
TEST_F(VemuPluginLoad, AdapterJsonIsReadAsAStreamWithoutComments) {
    const std::string settings = TemporaryBundle::defaultSettings().dump();
    bundle.writeResource("adapter.json", settings + " trailing text {");
    EXPECT_TRUE(load());
    bundle.writeResource("adapter.json", "// comment\n" + settings);
    EXPECT_FALSE(load());
    std::filesystem::remove(bundle.resources() / "adapter.json");
    EXPECT_FALSE(load());
}

// However the file is shaped, a bad adapter.json ends in the load-failed
// line and a load result of 0, never in the end of the host process: a value
// nested far deeper than any configuration needs is refused whole.
TEST_F(VemuPluginLoad, AnAdapterJsonNestedTooDeepFailsTheLoad) {
    // dump() writes compact text, so "\"load\":{" occurs exactly as searched and adding its 8
    // characters points just past the brace; the deep array becomes the load object's first key,
    // e.g. depth 100000 inserts 200000 brackets.
    const std::string settings = TemporaryBundle::defaultSettings().dump();
    for (const std::size_t depth :
         {std::size_t{100000}, std::size_t{1000000}, std::size_t{10000000}}) {
        SCOPED_TRACE(depth);
        // The deep value sits inside the load object, which the plug-in copies.
        std::string text = settings;
        text.insert(text.find("\"load\":{") + 8,
                    "\"deep\":" + std::string(depth, '[') + std::string(depth, ']') + ",");
        bundle.writeResource("adapter.json", text);
        StandardErrorCapture capture;
        EXPECT_FALSE(load());
        // Exactly one line on standard error, naming the nesting as the cause.
        EXPECT_EQ(capture.finish(), "[TavraVemuPlugin] load failed: JSON nesting too deep\n");
        EXPECT_FALSE(std::filesystem::exists(bundle.ghost() / "engine.pids"));
    }
    // Nesting that a configuration may need still loads.
    std::string text = settings;
    text.insert(text.find("\"load\":{") + 8,
                "\"deep\":" + std::string(100, '[') + std::string(100, ']') + ",");
    bundle.writeResource("adapter.json", text);
    EXPECT_TRUE(load());
}

}  // namespace
