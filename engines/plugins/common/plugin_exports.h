#pragma once

#include <cstdlib>
#include <mutex>

// The frame that every engine adapter plug-in's exports share: plain C names
// visible to the loader, one mutex held for each whole call, and no error
// crossing an export.
#define TAVRA_EXPORT extern "C" __attribute__((visibility("default")))

namespace tavra::plugins {

// plugin_loadu: the host hands over its path buffer, which is released unread
// before the mutex is taken (the plug-in finds its Resources folder from its
// own file); then a fresh load, 1 when it succeeded. Whatever escapes the
// session stops it.
template <typename Session>
int loadExport(char* path, std::mutex& mutex, Session& session) {
    std::free(path);
    std::lock_guard<std::mutex> lock(mutex);
    try {
        return session.load() ? 1 : 0;
    } catch (...) {
        session.stop();
        return 0;
    }
}

// plugin_unload: the session's own unload, or a stop when that fails.
template <typename Session>
void unloadExport(Session& session) noexcept {
    try {
        session.unload();
    } catch (...) {
        session.stop();
    }
}

}  // namespace tavra::plugins
