// TavraVemuPlugin's real deadlines, through its exports.

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "vemu_plugin_fixture.h"

namespace {

using namespace tavra::testing;

using PluginDeadlines = VemuPluginFixture;

TEST_F(PluginDeadlines, AnEngineThatNeverAnswersIsStoppedAfterTwentySeconds) {
    ASSERT_TRUE(load());
    const pid_t engine = enginePid();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(get({{"X-Stall", "1"}}), "PLUGIN/2.0 502 Helper Failure\r\nCharset: UTF-8\r\n\r\n");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_TRUE(isGone(engine));
    EXPECT_EQ(statusLine(get({{"ID", "x"}})), "PLUGIN/2.0 503 Not Loaded");
}

TEST_F(PluginDeadlines, AnUnloadThatNeverEndsIsCutAfterTenSeconds) {
    nlohmann::json settings = TemporaryBundle::defaultSettings();
    settings["load"]["stand_in"]["unload_stall"] = true;
    bundle.writeSettings(settings);
    ASSERT_TRUE(load());
    const pid_t engine = enginePid();
    const auto start = std::chrono::steady_clock::now();
    plugin.unload();
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(bundle.ghostFile("unloaded"), "unload\n");
    EXPECT_TRUE(isGone(engine));
}

}  // namespace
