#pragma once

#include <sys/types.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "vemu_plugin_fixture.h"

namespace tavra::testing {

// One dictionary file of a test ghost: its path under the ghost folder, the
// charset adapter.json names for it, and its bytes.
struct DictionaryFile {
    std::string path;
    std::string encoding;
    std::string text;
};

// TavraVemuPlugin running the real engine, vemu_core, on dictionaries that
// each test writes into the bundle's ghost folder.
class VemuCorePluginFixture : public VemuPluginFixture {
protected:
    VemuCorePluginFixture();

    // Writes the dictionaries and names them, in order, as the dic_entries of
    // `settings`, which are then written as adapter.json.
    void useDictionaries(const std::vector<DictionaryFile>& dictionaries,
                         nlohmann::json settings = TemporaryBundle::defaultSettings()) const;

    // The engine process the plug-in runs now, or -1.
    pid_t runningEngine() const { return runningProcessOf(bundle.resources() / "engine"); }

    // What the engine last saved into the variable file of the default
    // settings ("" while nothing was saved).
    std::string savedVariables() const { return bundle.ghostFile("save.cfg"); }
};

// Dictionary functions for the tests' request functions: CRLF, the line
// break of PLUGIN texts, and Header(text, name), the value of the named
// header line of a PLUGIN text ("" when there is none).
extern const char kHeaderFunctions[];

}  // namespace tavra::testing
