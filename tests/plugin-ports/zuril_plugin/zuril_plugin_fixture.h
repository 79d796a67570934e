// The built zuril-msg bundle copied into a temporary folder, loaded the way
// the host loads it, and pointed at a stand-in bridge through the port
// variable.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "bridge_replies.h"
#include "stand_in_bridge.h"
#include "support/plugin_library.h"
#include "support/temporary_bundle.h"

namespace tavra::testing {

inline constexpr const char* kPortVariable = "TAVRA_ZURIL_BRIDGE_PORT";

class ZurilPluginTest : public ::testing::Test {
protected:
    ZurilPluginTest() : bundle(TAVRA_TEST_ZURIL_PLUGIN), plugin(bundle.library(), kNativeEntryNames) {}

    void SetUp() override {
        setenv(kPortVariable, std::to_string(bridge.port()).c_str(), 1);
        ASSERT_EQ(plugin.load(bundle.folder()), 1);
    }

    void TearDown() override { unsetenv(kPortVariable); }

    std::string poll() { return plugin.request(kSecondChangeGet); }

    // Answers the next poll with the snapshot and returns the poll's answer.
    std::string pollWith(const nlohmann::json& instances, const std::string& session = "s1") {
        bridge.enqueueLine(snapshotText(instances, session));
        return poll();
    }

    TemporaryBundle bundle;
    PluginLibrary plugin;
    StandInBridge bridge;
};

}  // namespace tavra::testing
