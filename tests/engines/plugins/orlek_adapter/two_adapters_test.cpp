// TavraVemuPlugin and TavraOrlekPlugin loaded in one host process: the same
// export names in two libraries, each finding its own Resources folder.

#include <gtest/gtest.h>

#include <string>

#include "orlek_bundle.h"
#include "support/plugin_messages.h"
#include "support/process_state.h"
#include "support/temporary_bundle.h"
#include "support/test_programs.h"

namespace {

using namespace tavra::testing;

TEST(TwoAdapters, EachPlugInRunsItsOwnEngineFromItsOwnResources) {
    const TemporaryBundle vemuBundle(programs::vemuPlugin(), programs::standInEngine());
    PluginLibrary vemu(vemuBundle.library());
    const OrlekBundle orlekBundle;
    OrlekPlugin orlek(orlekBundle);

    // Vemu's load returns 1 on success; both plug-ins are loaded before either is used.
    ASSERT_EQ(vemu.load(vemuBundle.folder()), 1);
    ASSERT_TRUE(orlek.load());
    // Each engine records its pid under its own bundle, which shows each plug-in found its own
    // Resources.
    EXPECT_NE(lastPid(vemuBundle.ghost() / "engine.pids"), -1);
    EXPECT_NE(orlekBundle.helperPid(), -1);

    EXPECT_EQ(statusLine(vemu.request(pluginMessage("GET", {{"ID", "x"}}))), "PLUGIN/2.0 200 OK");
    EXPECT_EQ(orlek.request(asking("plain")), "PLUGIN/2.0 200 OK\r\n\r\n" + asking("plain"));

    // Unloading Vemu must leave Orlek's helper answering; Orlek's own unload then stops its
    // helper.
    vemu.unload();
    EXPECT_EQ(orlek.request(asking("plain")), "PLUGIN/2.0 200 OK\r\n\r\n" + asking("plain"));
    orlek.library().unload();
    EXPECT_TRUE(isGone(orlekBundle.helperPid()));
}

}  // namespace
