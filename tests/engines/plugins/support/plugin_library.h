#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tavra::testing {

// The names of a plug-in's entry points and what its load export does with
// the path buffer.
struct PluginExports {
    const char* load = "plugin_loadu";
    const char* request = "plugin_request";
    const char* unload = "plugin_unload";
    // The plug-in takes the malloc'ed path over; otherwise it only borrows
    // it and the host frees it after the call.
    bool loadTakesPath = true;
};

// TavraZuril's: the bare names, the path taken over like the adapters do.
inline constexpr PluginExports kNativeEntryNames{"loadu", "request", "unload", true};

// A plug-in library loaded and called the way the host does it: dlopen'ed
// from its bundle, the load export given a malloc'ed absolute path, the
// request's response copied before the next call.
class PluginLibrary {
public:
    explicit PluginLibrary(const std::filesystem::path& file, const PluginExports& exports = {});
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // The load export with the given folder.
    int load(const std::filesystem::path& folder);

    // The request export; the response is copied out of the plug-in's buffer.
    std::string request(std::string_view text);

    // The request export with the raw arguments.
    const char* requestRaw(const char* text, long length, long* outLength);

    void unload();

    // Any other export, or null.
    void* symbol(const char* name) const;

private:
    using LoadEntry = int (*)(char*, long);
    using RequestEntry = const char* (*)(const char*, long, long*);
    using UnloadEntry = void (*)();

    void* handle_ = nullptr;
    LoadEntry load_ = nullptr;
    RequestEntry request_ = nullptr;
    UnloadEntry unload_ = nullptr;
    bool loadTakesPath_ = true;
};

}  // namespace tavra::testing
