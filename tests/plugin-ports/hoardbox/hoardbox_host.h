// A test host for the built Hoardbox bundle: a fresh plug-in folder, the
// library dlopen'ed and driven through its exports, PLUGIN/2.0M requests
// built from an ID and headers, and the answers the plug-in is expected
// to give, written out whole.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/plugin_library.h"
#include "support/temporary_folder.h"

namespace tavra::testing {

using Headers = std::vector<std::pair<std::string, std::string>>;

// "GET PLUGIN/2.0M", Charset, the ID and the headers, and the empty line.
std::string hoardboxRequest(std::string_view id, const Headers& headers = {});

// An answer as the plug-in writes it: status line, Charset, headers, empty line.
std::string hoardboxAnswer(int status, const Headers& headers = {});

// Reference headers numbered from `first` for the texts given.
Headers references(int first, const std::vector<std::string>& texts);

// Concatenation of header lists.
Headers operator+(Headers a, const Headers& b);

// The store file in the form the plug-in writes: "HBD2" and one hexadecimal
// record line per payload, each ended by LF.
std::string hbd2File(const std::vector<std::string>& payloads);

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
