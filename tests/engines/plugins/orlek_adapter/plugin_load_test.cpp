// TavraOrlekPlugin's load and unload, through a host that dlopens a copy of
// the built bundle with orlek_helper and the stand-in engine in Resources.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "helpers/support/orlek_test_programs.h"
#include "orlek_bundle.h"
#include "support/process_state.h"

namespace {

using namespace tavra::testing;

std::string loaduLine(const std::filesystem::path& payload) {
    const std::string root = std::filesystem::canonical(payload).string() + "/";
    return "loadu " + std::to_string(root.size()) + " " + root + "\n";
}

TEST(OrlekPluginLoad, StartsOrlekHelperInThePayloadFolderAndUnloadsTheEngine) {
    const OrlekBundle bundle;
    OrlekPlugin plugin(bundle);
    ASSERT_TRUE(plugin.load());
    EXPECT_EQ(bundle.payloadFile("engine.log"), loaduLine(bundle.payload()));
    const pid_t helper = bundle.helperPid();
    // The helper's working directory, read through /proc, must be the payload folder itself.
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(helper) + "/cwd"),
              std::filesystem::canonical(bundle.payload()));
    // A process group id equal to the pid means the helper leads its own group.
    EXPECT_EQ(processGroup(helper), helper);

    plugin.library().unload();
    EXPECT_EQ(bundle.payloadFile("engine.log"), loaduLine(bundle.payload()) + "unload\n");
    EXPECT_TRUE(isGone(helper));
    // After the unload no helper runs, so a request yields a null response.
    EXPECT_EQ(plugin.request(asking("plain")), std::nullopt);
}

TEST(OrlekPluginLoad, ASecondLoadKillsTheFirstHelperWithoutAnUnloadLine) {
    const OrlekBundle bundle;
    OrlekPlugin plugin(bundle);
    ASSERT_TRUE(plugin.load());
    const pid_t first = bundle.helperPid();
    // The second load replaces the first helper; the log gets a second loadu line with no unload
    // line between the two.
    ASSERT_TRUE(plugin.load());
    EXPECT_TRUE(isGone(first));
    EXPECT_NE(bundle.helperPid(), first);
    EXPECT_EQ(bundle.payloadFile("engine.log"),
              loaduLine(bundle.payload()) + loaduLine(bundle.payload()));
}

TEST(OrlekPluginLoad, EveryFailureReturnsZeroAndLeavesNoHelper) {
    const auto settings = [](const std::string& text) {
        return [text](const OrlekBundle& b) { b.bundle.writeResource("adapter.json", text); };
    };
    // Padding with spaces keeps the object valid JSON, so only the size, 1'048'577 bytes or one
    // byte over 1 MiB, makes this case fail.
    std::string oversize = "{\"engine\":\"orlek\"}";
    oversize.resize(1'048'577, ' ');
    const struct {
        const char* name;
        std::function<void(const OrlekBundle&)> change;
    } cases[] = {
        {"engine capitalised", settings(R"({"engine":"Orlek"})")},
        {"no engine", settings(R"({"payload":"payload"})")},
        {"engine not text", settings(R"({"engine":1})")},
        {"settings not an object", settings(R"(["orlek"])")},
        {"text after the object", settings(R"({"engine":"orlek"} x)")},
        {"comment", settings("{\"engine\":\"orlek\"} // engine\n")},
        {"settings over 1 MiB", settings(oversize)},
        {"no settings",
         [](const OrlekBundle& b) { std::filesystem::remove(b.resources() / "adapter.json"); }},
        {"payload missing", settings(R"({"engine":"orlek","payload":"nowhere"})")},
        {"payload not text", settings(R"({"engine":"orlek","payload":3})")},
        {"payload escapes", settings(R"({"engine":"orlek","payload":"../MacOS"})")},
        {"payload is Resources' parent", settings(R"({"engine":"orlek","payload":".."})")},
        {"payload absolute",
         [](const OrlekBundle& b) {
             // An absolute path to the real payload folder is refused even though that folder
             // exists and lies inside Resources.
             b.bundle.writeResource(
                 "adapter.json",
                 nlohmann::json{{"engine", "orlek"}, {"payload", b.payload()}}.dump());
         }},
        {"payload leads out through a link",
         [](const OrlekBundle& b) {
             // The link lies inside Resources but leads to the bundle folder, so the payload is
             // judged by where it resolves, not by where it is named.
             std::filesystem::create_directory_symlink(b.bundle.folder(), b.resources() / "out");
             b.bundle.writeResource("adapter.json", R"({"engine":"orlek","payload":"out"})");
         }},
        {"payload is a file",
         [](const OrlekBundle& b) {
             b.bundle.writeResource("payload.txt", "x");
             b.bundle.writeResource("adapter.json",
                                    R"({"engine":"orlek","payload":"payload.txt"})");
         }},
        {"engine library missing", settings(R"({"engine":"orlek","engine_library":"none.dylib"})")},
        {"engine library escapes",
         settings(R"({"engine":"orlek","engine_library":"../MacOS/TavraOrlekPlugin.so"})")},
        {"orlek_helper missing",
         [](const OrlekBundle& b) { std::filesystem::remove(b.resources() / "orlek_helper"); }},
        {"orlek_helper cannot run",
         [](const OrlekBundle& b) {
             std::filesystem::remove(b.resources() / "orlek_helper");
             b.bundle.writeResource("orlek_helper", "not a program");
         }},
        {"engine refuses to load",
         [](const OrlekBundle& b) { b.writePayloadFile("engine.mode", "load-fails"); }},
        {"engine library lacks unload",
         [](const OrlekBundle& b) {
             std::filesystem::remove(b.resources() / "liborlek.dylib");
             b.bundle.copyResource(programs::orlekNoUnload(), "liborlek.dylib");
         }},
        {"engine library is no library",
         [](const OrlekBundle& b) {
             std::filesystem::remove(b.resources() / "liborlek.dylib");
             b.bundle.writeResource("liborlek.dylib", "text");
         }},
    };
    // Each case gets a fresh bundle so that one change cannot leak into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OrlekBundle bundle;
        c.change(bundle);
        OrlekPlugin plugin(bundle);
        EXPECT_FALSE(plugin.load());
        // -1 means no process runs the bundle's orlek_helper, so a failed load left nothing
        // running.
        EXPECT_EQ(runningProcessOf(bundle.resources() / "orlek_helper"), -1);
        // payloadFile gives "" for a missing file, so an empty engine.pids shows the engine never
        // recorded a start.
        EXPECT_EQ(bundle.payloadFile("engine.pids"), "");
        EXPECT_EQ(plugin.request(asking("plain")), std::nullopt);
    }
}

TEST(OrlekPluginLoad, ASettingsFileOfExactly1MiBIsRead) {
    const OrlekBundle bundle;
    std::string largest = "{\"engine\":\"orlek\"}";
    // Exactly 1'048'576 bytes, one below the failing case above, must still load.
    largest.resize(1'048'576, ' ');
    bundle.bundle.writeResource("adapter.json", largest);
    OrlekPlugin plugin(bundle);
    EXPECT_TRUE(plugin.load());
}

// A member nested far deeper than anything read from outside may be is read
// over without being built; settings that are nothing but such nesting are
// no object and fail the load.
TEST(OrlekPluginLoad, DeepNestingInTheSettingsIsReadOverWithoutBeingBuilt) {
    // 100'000 brackets opening and then closing make valid JSON nested 100'000 levels deep.
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    {
        const OrlekBundle bundle;
        bundle.bundle.writeResource("adapter.json", "{\"engine\":\"orlek\",\"x\":" + deep + "}");
        OrlekPlugin plugin(bundle);
        // Nested only inside a member the load does not use, the depth does not stop the load.
        EXPECT_TRUE(plugin.load());
    }
    const OrlekBundle bundle;
    bundle.bundle.writeResource("adapter.json", deep);
    OrlekPlugin plugin(bundle);
    EXPECT_FALSE(plugin.load());
    // The failed load must not leave a helper running either.
    EXPECT_EQ(runningProcessOf(bundle.resources() / "orlek_helper"), -1);
}

TEST(OrlekPluginLoad, PayloadAndEngineLibraryMayBeNamedInsideResources) {
    const OrlekBundle bundle;
    std::filesystem::create_directories(bundle.resources() / "engine" / "data");
    bundle.bundle.copyResource(programs::orlekStandIn(), "engine/other.dylib");
    // "engine/./data" checks that a dot segment is accepted while the path stays inside Resources.
    bundle.bundle.writeResource(
        "adapter.json",
        R"({"engine":"orlek","payload":"engine/./data","engine_library":"engine/other.dylib"})");
    OrlekPlugin plugin(bundle);
    ASSERT_TRUE(plugin.load());
    // The engine's log appearing in the named folder shows the engine ran with that folder as its
    // payload.
    EXPECT_EQ(std::ifstream(bundle.resources() / "engine/data/engine.log").good(), true);
}

TEST(OrlekPluginLoad, AHelperThatDiedIsNoticedAtTheNextRequestAndALoadStartsAFreshOne) {
    const OrlekBundle bundle;
    OrlekPlugin plugin(bundle);
    ASSERT_TRUE(plugin.load());
    const pid_t helper = bundle.helperPid();
    // Killing the helper and waiting for it makes sure it is already dead when the next request is
    // made.
    ASSERT_EQ(kill(helper, SIGKILL), 0);
    ASSERT_TRUE(awaitExit(helper));
    // The dead helper is only noticed by this request, which returns null.
    EXPECT_EQ(plugin.request(asking("plain")), std::nullopt);
    EXPECT_TRUE(isGone(helper));
    // A new load starts a fresh helper, and requests are answered again.
    ASSERT_TRUE(plugin.load());
    EXPECT_NE(plugin.request(asking("plain")), std::nullopt);
}

}  // namespace
