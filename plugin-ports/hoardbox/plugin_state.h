// What the plug-in keeps between calls besides the entries: the folder and
// store paths, the current ghost, the time of the last load or save and the
// live response.
#pragma once

#include <cstdint>

namespace hoardbox {

// Seconds since the epoch at the last load or save; 0 before any.
extern int64_t g_last_save_time;
// Ghost named by the last accepted OnGhostBoot; null or empty when none.
extern char* g_current_ghost;
// The one live response and its length; freed by the next request or unload.
extern char* g_response;
// The folder given at load, and the store files in it; null before a load.
extern char* g_plugin_path;
extern char* g_store_path;
extern char* g_legacy_store_path;

// The wall clock in whole seconds.
int64_t current_time();

// Replaces the folder (null or empty means ".") and both store paths, and
// empties the current ghost. False when memory ran out (the paths are then
// null, and saving fails until the next load).
bool set_plugin_path(const char* folder);

// Frees the paths, the current ghost and the live response.
void free_plugin_state();

// Makes `response` the live response, freeing the one before.
void replace_live_response(char* response);

}  // namespace hoardbox
