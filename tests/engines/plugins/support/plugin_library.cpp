/*
 * Wraps a plug-in library opened with dlopen, resolving its load, request and unload exports by
 * the names in PluginExports and calling them as a host would. The handle lives as long as the
 * object and is closed in the destructor. If any export is missing, the constructor closes the
 * handle and rethrows.
 */
#include "plugin_library.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace tavra::testing {

namespace {

// Throwing on a missing symbol makes a library without an export fail at construction rather than
// at the first call.
template <typename Function>
Function entry(void* handle, const char* name) {
    void* address = dlsym(handle, name);
    if (address == nullptr) throw std::runtime_error(std::string("missing export ") + name);
    return reinterpret_cast<Function>(address);
}

}  // namespace

PluginLibrary::PluginLibrary(const std::filesystem::path& file, const PluginExports& exports)
    : loadTakesPath_(exports.loadTakesPath) {
    // RTLD_NOW binds every symbol at open, so unresolved ones fail here; RTLD_LOCAL keeps the
    // library's symbols out of the global namespace for libraries loaded later.
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) throw std::runtime_error(std::string("dlopen: ") + dlerror());
    try {
        load_ = entry<LoadEntry>(handle_, exports.load);
        request_ = entry<RequestEntry>(handle_, exports.request);
        unload_ = entry<UnloadEntry>(handle_, exports.unload);
    } catch (...) {
        dlclose(handle_);
        throw;
    }
}

PluginLibrary::~PluginLibrary() {
    dlclose(handle_);
}

int PluginLibrary::load(const std::filesystem::path& folder) {
    const std::string text = std::filesystem::absolute(folder).string();
    // The path is passed as a malloc'd, NUL-terminated copy; when loadTakesPath_ is set the copy
    // is not freed here, otherwise it is freed after the call.
    char* buffer = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    const int result = load_(buffer, static_cast<long>(text.size()));
    if (!loadTakesPath_) std::free(buffer);
    return result;
}

std::string PluginLibrary::request(std::string_view text) {
    long length = -1;
    const char* response = request_(text.data(), static_cast<long>(text.size()), &length);
    // A null pointer or a negative length throws, so tests that need to see refusals use
    // requestRaw instead.
    if (response == nullptr || length < 0) throw std::runtime_error("no response");
    return std::string(response, static_cast<std::size_t>(length));
}

const char* PluginLibrary::requestRaw(const char* text, long length, long* outLength) {
    // Passes the arguments through unchanged, including out-of-range lengths and a null outLength.
    return request_(text, length, outLength);
}

void PluginLibrary::unload() {
    unload_();
}

void* PluginLibrary::symbol(const char* name) const {
    return dlsym(handle_, name);
}

}  // namespace tavra::testing
