// A test host for the built Hoardbox bundle: a fresh plug-in folder and the
// library dlopen'ed and driven through its exports.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "hoardbox_texts.h"
#include "support/plugin_library.h"
#include "support/temporary_folder.h"

namespace tavra::testing {

class HoardboxHost {
public:
    HoardboxHost();
    ~HoardboxHost();
    HoardboxHost(const HoardboxHost&) = delete;
    HoardboxHost& operator=(const HoardboxHost&) = delete;

    const std::filesystem::path& folder() const { return folder_.path(); }

    // loadu with the plug-in folder; unload with unloadu.
    int load();
    void unload();

    std::string event(std::string_view id, const Headers& headers = {});
    std::string request(std::string_view text);
    PluginLibrary& library() { return library_; }

    // Files of the plug-in folder.
    void writeFile(const std::string& name, std::string_view bytes) const;
    std::string readFile(const std::string& name) const;
    bool hasFile(const std::string& name) const;

private:
    TemporaryFolder folder_;
    PluginLibrary library_;
    bool loaded_ = false;
};

}  // namespace tavra::testing
