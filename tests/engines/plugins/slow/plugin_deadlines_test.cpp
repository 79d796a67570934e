// TavraVemuPlugin's real deadlines, through its exports.

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "support/vemu_plugin_fixture.h"

namespace {

using namespace tavra::testing;

using PluginDeadlines = VemuPluginFixture;

// How much earlier than its deadline an exchange may give up. Each wait polls
// for the remaining time rounded down to whole milliseconds, and less than one
// millisecond left counts as a time-out, so the exchange can end up to 1 ms
// short of its deadline. Whether it does depends on how late the kernel wakes
// each poll: on an idle machine the wake-ups come late enough to cover that
// millisecond, on a busy one they come almost on time and it shows.
constexpr auto kTimeoutResolution = std::chrono::milliseconds(1);

// Time from `start` until now.
std::chrono::steady_clock::duration since(std::chrono::steady_clock::time_point start) {
    return std::chrono::steady_clock::now() - start;
}

TEST_F(PluginDeadlines, AnEngineThatNeverAnswersIsStoppedAfterTwentySeconds) {
    ASSERT_TRUE(load());
    const pid_t engine = enginePid();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(get({{"X-Stall", "1"}}), "PLUGIN/2.0 502 Helper Failure\r\nCharset: UTF-8\r\n\r\n");
    EXPECT_GE(since(start), std::chrono::seconds(20) - kTimeoutResolution);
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
    EXPECT_GE(since(start), std::chrono::seconds(10) - kTimeoutResolution);
    EXPECT_EQ(bundle.ghostFile("unloaded"), "unload\n");
    EXPECT_TRUE(isGone(engine));
}

}  // namespace
