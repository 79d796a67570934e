#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>

#include "plugin_library.h"
#include "plugin_messages.h"
#include "process_state.h"
#include "temporary_bundle.h"
#include "test_programs.h"

namespace tavra::testing {

// A host with TavraVemuPlugin loaded from a temporary copy of its bundle. The
// engine program the bundle runs is a parameter: the scripted stand-in by
// default, the real engine for end-to-end tests.
class VemuPluginFixture : public ::testing::Test {
protected:
    explicit VemuPluginFixture(const std::filesystem::path& engine = programs::standInEngine())
        : bundle(programs::vemuPlugin(), engine), plugin(bundle.library()) {}

    void TearDown() override { plugin.unload(); }

    bool load() { return plugin.load(bundle.folder()) == 1; }

    std::string get(const HeaderLines& headers) {
        return plugin.request(pluginMessage("GET", headers));
    }

    // The newest engine process the bundle's ghost folder has seen.
    pid_t enginePid() const { return testing::lastPid(bundle.ghost() / "engine.pids"); }

    // Copies the test SAORI back-ends into Resources/saori and names them in
    // adapter.json under these module names.
    void addSaoriBackends(nlohmann::json& settings) const;

    // Copies the stand-in web helper into Resources and names it.
    void addWebHelper(nlohmann::json& settings, const std::string& mode = "ready") const;

    TemporaryBundle bundle;
    PluginLibrary plugin;
};

// A host-operation line for the stand-in's X-Host-Op header.
std::string saoriOperation(const std::string& operation, const std::string& module,
                           const std::string& request = "");
std::string executeOperation(const std::string& command, bool wait = false,
                             const std::string& arguments = "");
// A SAORI/1.0 request whose Argument0 is `command`.
std::string saoriRequestText(const std::string& command, const std::string& argument = "");

}  // namespace tavra::testing
