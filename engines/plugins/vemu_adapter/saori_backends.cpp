/*
 * Loads SAORI back-end shared libraries with dlopen and finds their entry points. Each back-end is
 * kept as a Backend in a map keyed by module name, and that map entry owns the library handle.
 * Erasing the entry calls the back-end's unload entry and then dlclose. open() must succeed for a
 * module before request() is used for it.
 */
#include "vemu_adapter/saori_backends.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/ascii_case.h"
#include "vemu_adapter/vemu_limits.h"

namespace tavra::vemu_adapter {

namespace {

using LoadEntry = int (*)(char*, long);

// Each entry point is looked up under its plug-in name first, then its short name.
void* entryPoint(void* handle, const char* first, const char* second) {
    void* found = dlsym(handle, first);
    return found != nullptr ? found : dlsym(handle, second);
}

template <typename Function>
Function asFunction(void* address) {
    return reinterpret_cast<Function>(address);
}

}  // namespace

SaoriBackends::Backend::~Backend() {
    // A moved-from Backend has a null handle, so it neither unloads nor closes anything.
    if (handle_ == nullptr) return;
    if (unload_ != nullptr) unload_();
    dlclose(handle_);
}

// Taking the handle leaves the temporary built in open() with none, so only the copy in the map
// closes the library.
SaoriBackends::Backend::Backend(Backend&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)),
      request_(other.request_),
      unload_(other.unload_) {}

bool SaoriBackends::open(const std::string& module, const std::filesystem::path& library) {
    // RTLD_NOW resolves every symbol at this point, so an unresolvable library fails here, and
    // RTLD_LOCAL keeps its symbols from serving other libraries.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return false;
    const auto request = asFunction<RequestEntry>(entryPoint(handle, "plugin_request", "request"));
    const auto load = asFunction<LoadEntry>(entryPoint(handle, "plugin_loadu", "loadu"));
    const auto unload = asFunction<UnloadEntry>(entryPoint(handle, "plugin_unload", "unload"));
    if (request == nullptr) {
        dlclose(handle);
        return false;
    }
    if (load != nullptr) {
        // The back-end takes over this copy of its folder.
        const std::string folder = library.parent_path().string() + "/";
        char* copy = strdup(folder.c_str());
        // The length passed does not count the terminating null, and a load result of 0 rejects
        // the library.
        if (copy == nullptr || load(copy, static_cast<long>(folder.size())) == 0) {
            dlclose(handle);
            return false;
        }
    }
    loaded_.emplace(module, Backend(handle, request, unload));
    return true;
}

std::optional<std::string> SaoriBackends::request(const std::string& module,
                                                  std::string_view request) {
    const RequestEntry entry = loaded_.at(module).requestEntry();
    long length = 0;
    const char* answer = entry(request.data(), static_cast<long>(request.size()), &length);
    // A negative length becomes a very large unsigned value, so it is refused like an oversized
    // one.
    if (answer == nullptr || static_cast<unsigned long>(length) > kMessageLimit) {
        return std::nullopt;
    }
    return std::string(answer, static_cast<std::size_t>(length));
}

void SaoriBackends::unload(const std::string& module) {
    loaded_.erase(module);
}

void SaoriBackends::unloadAll() noexcept {
    // Erasing the first entry each time closes the back-ends in ascending name order.
    while (!loaded_.empty())
        loaded_.erase(loaded_.begin());
}

std::string normalizeModuleName(std::string_view module) {
    std::string name(module);
    for (char& c : name) {
        if (c == '\\') c = '/';
    }
    // Backslashes are replaced first, so ".\Foo.DLL" becomes "./Foo.DLL", then "Foo.DLL", and
    // finally "foo.dll".
    while (name.rfind("./", 0) == 0)
        name.erase(0, 2);
    return asciiLower(name);
}

}  // namespace tavra::vemu_adapter
