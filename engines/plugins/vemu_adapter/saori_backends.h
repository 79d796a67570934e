#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tavra::vemu_adapter {

// The SAORI back-end libraries loaded for the engine, by normalised module
// name. Each is closed (after its unload entry point) when it is unloaded, at
// unloadAll, or when the object goes.
class SaoriBackends {
public:
    SaoriBackends() = default;
    ~SaoriBackends() { unloadAll(); }
    SaoriBackends(const SaoriBackends&) = delete;
    SaoriBackends& operator=(const SaoriBackends&) = delete;

    bool loaded(const std::string& module) const { return loaded_.count(module) != 0; }

    // Opens the library, finds its entry points and calls its load entry with
    // its own folder; false when it cannot serve requests.
    bool open(const std::string& module, const std::filesystem::path& library);

    // The back-end's answer to `request`; none when it gives no answer or one
    // over the limit. The module must be loaded.
    std::optional<std::string> request(const std::string& module, std::string_view request);

    void unload(const std::string& module);

    // Unloads every back-end, in the order of the module names.
    void unloadAll() noexcept;

private:
    using RequestEntry = const char* (*)(const char*, long, long*);
    using UnloadEntry = void (*)();

    class Backend {
    public:
        Backend(void* handle, RequestEntry request, UnloadEntry unload)
            : handle_(handle), request_(request), unload_(unload) {}
        ~Backend();
        Backend(Backend&& other) noexcept;
        Backend& operator=(Backend&&) = delete;
        Backend(const Backend&) = delete;
        Backend& operator=(const Backend&) = delete;

        RequestEntry requestEntry() const { return request_; }

    private:
        void* handle_;
        RequestEntry request_;
        UnloadEntry unload_;
    };

    std::map<std::string, Backend> loaded_;
};

// The key a module is known by: backslashes as slashes, leading "./" removed,
// ASCII capitals lowered.
std::string normalizeModuleName(std::string_view module);

}  // namespace tavra::vemu_adapter
