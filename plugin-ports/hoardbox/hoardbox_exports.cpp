// Hoardbox: named text values per ghost, shared between ghosts and kept in
// values.dat in the folder the host names at load. The host calls these
// exports one at a time; the response stays owned by the plug-in until the
// next request or unload.

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "hoardbox/events.h"
#include "hoardbox/plugin_state.h"
#include "hoardbox/store_files.h"
#include "hoardbox/value_store.h"

#define HOARDBOX_EXPORT extern "C" __attribute__((visibility("default")))

using namespace hoardbox;

// The path is borrowed: it is copied and stays the host's. Changes not yet
// saved from an earlier load are dropped.
HOARDBOX_EXPORT int loadu(const char* path, long length) {
    static_cast<void>(length);
    const bool paths = set_plugin_path(path);
    free_entries();
    if (paths) {
        load_store();
    } else {
        g_last_save_time = current_time();
    }
    return 1;
}

HOARDBOX_EXPORT int load(const char* path) {
    return loadu(path, 0);
}

HOARDBOX_EXPORT void unloadu() {
    if (g_dirty) save_store();
    free_entries();
    free_plugin_state();
    g_dirty = false;
}

HOARDBOX_EXPORT void unload() {
    unloadu();
}

// The request ends at its length or its first NUL byte, whichever comes first.
HOARDBOX_EXPORT const char* request(const char* bytes, uint64_t length, int64_t* out_length) {
    if (out_length == nullptr) return nullptr;
    *out_length = 0;
    if (bytes == nullptr || length >= SIZE_MAX) return nullptr;
    auto* copy = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, bytes, static_cast<size_t>(length));
    copy[length] = '\0';
    const char* response = handle_request(copy, out_length);
    std::free(copy);
    return response;
}

// Responses belong to the plug-in; this exists for hosts that call it.
HOARDBOX_EXPORT void plugin_free(void* pointer) {
    static_cast<void>(pointer);
}
