#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/plugin_library.h"
#include "support/temporary_bundle.h"

namespace tavra::testing {

// A temporary copy of the TavraOrlekPlugin bundle laid out as installed:
// the built adapter.json, orlek_helper (or a program of the test's choice in
// its place) and the stand-in engine as liborlek.dylib in Resources, and an
// empty payload folder.
class OrlekBundle {
public:
    explicit OrlekBundle(const std::filesystem::path& helperProgram);
    OrlekBundle();

    TemporaryBundle bundle;

    std::filesystem::path library() const { return bundle.library(); }
    std::filesystem::path resources() const { return bundle.resources(); }
    std::filesystem::path payload() const { return bundle.resources() / "payload"; }

    // The text of a file under the payload folder ("" when there is none).
    std::string payloadFile(const std::string& name) const;
    void writePayloadFile(const std::string& name, const std::string& text) const;

    // The process id that the engine (or scripted helper) wrote last.
    pid_t helperPid() const;
};

// TavraOrlekPlugin loaded from an OrlekBundle the way the host does it.
class OrlekPlugin {
public:
    explicit OrlekPlugin(const OrlekBundle& bundle) : bundle_(bundle), library_(bundle.library()) {}
    ~OrlekPlugin() { library_.unload(); }

    bool load() { return library_.load(bundle_.bundle.folder()) == 1; }

    // The response bytes, or nothing for a null response.
    std::optional<std::string> request(const std::string& text);

    PluginLibrary& library() { return library_; }

private:
    const OrlekBundle& bundle_;
    PluginLibrary library_;
};

// A PLUGIN/2.0 request asking the stand-in engine for one kind of answer.
std::string asking(const std::string& mode);

}  // namespace tavra::testing
