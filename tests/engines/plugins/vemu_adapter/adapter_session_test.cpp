// The session behind TavraVemuPlugin's exports, driven directly so that its
// deadlines can be short.

#include "vemu_adapter/adapter_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

#include "support/plugin_messages.h"
#include "support/process_state.h"
#include "support/temporary_bundle.h"
#include "support/test_programs.h"

namespace {

using namespace tavra::testing;
using namespace std::chrono_literals;
using nlohmann::json;
using tavra::vemu_adapter::AdapterSession;
using tavra::vemu_adapter::Deadlines;

class AdapterSessionTest : public ::testing::Test {
protected:
    std::string request(AdapterSession& session, const HeaderLines& headers) {
        const std::string text = pluginMessage("GET", headers);
        return session.request(text.data(), static_cast<long>(text.size()));
    }
    void loadScript(const json& script) {
        json settings = TemporaryBundle::defaultSettings();
        settings["load"]["stand_in"] = script;
        bundle.writeSettings(settings);
    }

    TemporaryBundle bundle{programs::vemuPlugin(), programs::standInEngine()};
    // Short request and unload deadlines, still long enough for a busy
    // machine to answer in time what is meant to come in time; loads keep
    // their real deadline.
    const Deadlines shortDeadlines{60s, 3s, 3s};
};

TEST_F(AdapterSessionTest, ARequestPastItsDeadlineStopsTheEngine) {
    AdapterSession session(bundle.library(), shortDeadlines);
    ASSERT_TRUE(session.load());
    const pid_t engine = session.enginePid();
    EXPECT_EQ(statusLine(request(session, {{"X-Sleep-Ms", "100"}})), "PLUGIN/2.0 200 OK");
    EXPECT_EQ(statusLine(request(session, {{"X-Stall", "1"}})), "PLUGIN/2.0 502 Helper Failure");
    EXPECT_TRUE(isGone(engine));
    EXPECT_EQ(session.enginePid(), -1);
    EXPECT_EQ(statusLine(request(session, {{"ID", "x"}})), "PLUGIN/2.0 503 Not Loaded");
}

TEST_F(AdapterSessionTest, ALoadPastItsDeadlineFails) {
    loadScript({{"stall", true}});
    AdapterSession session(bundle.library(), Deadlines{500ms, 3s, 3s});
    EXPECT_FALSE(session.load());
    // On a busy machine the engine may not even have recorded its id before
    // the deadline; either way nothing of it may be left, not even a zombie.
    EXPECT_EQ(runningProcessOf(bundle.resources() / "engine"), -1);
    const pid_t engine = lastPid(bundle.ghost() / "engine.pids");
    if (engine > 0) {
        EXPECT_TRUE(isGone(engine));
    }
}

TEST_F(AdapterSessionTest, AnUnloadPastItsDeadlineStillEndsTheEngine) {
    loadScript({{"unload_stall", true}});
    AdapterSession session(bundle.library(), shortDeadlines);
    ASSERT_TRUE(session.load());
    const pid_t engine = session.enginePid();
    session.unload();
    EXPECT_EQ(bundle.ghostFile("unloaded"), "unload\n");
    EXPECT_TRUE(isGone(engine));
}

TEST_F(AdapterSessionTest, WithoutItsOwnFileThePlugInCannotLoad) {
    AdapterSession session("", shortDeadlines);
    EXPECT_FALSE(session.load());
    EXPECT_FALSE(std::filesystem::exists(bundle.ghost() / "engine.pids"));
}

// Destroying the session (as unloading the library does) leaves no process.
TEST_F(AdapterSessionTest, DestructionStopsTheEngine) {
    pid_t engine = -1;
    {
        AdapterSession session(bundle.library(), shortDeadlines);
        ASSERT_TRUE(session.load());
        engine = session.enginePid();
    }
    EXPECT_TRUE(isGone(engine));
}

}  // namespace
