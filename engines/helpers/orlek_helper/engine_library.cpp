/*
 * Opens an engine library with dlopen and binds its three named symbols into an EngineEntries
 * value. It returns nothing as soon as one step fails.
 */
#include "orlek_helper/engine_library.h"

#include <dlfcn.h>

namespace tavra::orlek_helper {

namespace {

template <typename Entry>
bool lookUp(void* handle, const char* name, Entry& entry) {
    // dlsym's void pointer is cast to the function pointer type Entry; a null result counts as a
    // missing symbol.
    entry = reinterpret_cast<Entry>(dlsym(handle, name));
    return entry != nullptr;
}

}  // namespace

std::optional<EngineEntries> openEngineLibrary(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return std::nullopt;
    EngineEntries entries;
    if (!lookUp(handle, "loadu", entries.loadu) || !lookUp(handle, "request", entries.request) ||
        !lookUp(handle, "unload", entries.unload)) {
        return std::nullopt;
    }
    return entries;
}

}  // namespace tavra::orlek_helper
