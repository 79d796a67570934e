/*
 * Owns the plug-in's global texts: the folder, the two store paths built from it, the current
 * ghost and the live response. set_plugin_path rebuilds all paths together and leaves none set if
 * any allocation fails. free_plugin_state releases everything, so a later load starts empty.
 */
#include "hoardbox/plugin_state.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "hoardbox/value_store.h"

namespace hoardbox {

int64_t g_last_save_time = 0;
char* g_current_ghost = nullptr;
char* g_response = nullptr;
char* g_plugin_path = nullptr;
char* g_store_path = nullptr;
char* g_legacy_store_path = nullptr;

namespace {

constexpr const char* k_store_file = "values.dat";
constexpr const char* k_legacy_store_file = "hoardbox_store.bin";

// The folder and the file name with one "/" between them, unless the
// folder already ends with one.
char* join_path(const char* folder, const char* file) {
    const size_t folder_length = std::strlen(folder);
    // An empty folder also gets the slash, so "" gives "/values.dat", while "data/" gives
    // "data/values.dat" without a second slash.
    const bool slash = folder_length == 0 || folder[folder_length - 1] != '/';
    const size_t size = folder_length + (slash ? 1 : 0) + std::strlen(file) + 1;
    auto* path = static_cast<char*>(std::malloc(size));
    if (path == nullptr) return nullptr;
    std::memcpy(path, folder, folder_length);
    if (slash) path[folder_length] = '/';
    std::strcpy(path + folder_length + (slash ? 1 : 0), file);
    return path;
}

// Clearing the pointer after freeing keeps a second free of the same global harmless.
void free_and_clear(char*& text) {
    std::free(text);
    text = nullptr;
}

void free_paths() {
    free_and_clear(g_plugin_path);
    free_and_clear(g_store_path);
    free_and_clear(g_legacy_store_path);
}

}  // namespace

int64_t current_time() {
    return static_cast<int64_t>(std::time(nullptr));
}

bool set_plugin_path(const char* folder) {
    free_paths();
    free_and_clear(g_current_ghost);
    // An empty folder is the working folder too, never the root.
    g_plugin_path = copy_text(folder != nullptr && *folder != '\0' ? folder : ".");
    if (g_plugin_path != nullptr) {
        g_store_path = join_path(g_plugin_path, k_store_file);
        g_legacy_store_path = join_path(g_plugin_path, k_legacy_store_file);
    }
    // Both paths or neither: a half-built set is freed, so callers only need to check the return.
    if (g_store_path != nullptr && g_legacy_store_path != nullptr) return true;
    free_paths();
    return false;
}

void free_plugin_state() {
    free_paths();
    free_and_clear(g_current_ghost);
    free_and_clear(g_response);
}

void replace_live_response(char* response) {
    std::free(g_response);
    g_response = response;
}

}  // namespace hoardbox
