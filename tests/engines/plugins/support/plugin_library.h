#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tavra::testing {

// The names of a plug-in's three exports: the adapter plug-ins use the
// "plugin_" prefix, the native plug-ins the bare names.
struct PluginEntryNames {
    const char* load = "plugin_loadu";
    const char* request = "plugin_request";
    const char* unload = "plugin_unload";
};

inline constexpr PluginEntryNames kNativeEntryNames{"loadu", "request", "unload"};

// A plug-in library loaded and called the way the host does it: dlopen'ed
// from its bundle, the load export given a malloc'ed absolute path that the
// plug-in takes over, the request's response copied before the next call.
class PluginLibrary {
public:
    explicit PluginLibrary(const std::filesystem::path& file, const PluginEntryNames& names = {});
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

private:
    using LoadEntry = int (*)(char*, long);
    using RequestEntry = const char* (*)(const char*, long, long*);
    using UnloadEntry = void (*)();

    void* handle_ = nullptr;
    LoadEntry load_ = nullptr;
    RequestEntry request_ = nullptr;
    UnloadEntry unload_ = nullptr;
};

}  // namespace tavra::testing
