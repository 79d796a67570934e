// Owners of the settings posix_spawn takes (file actions and attributes), for
// every place that starts a child process.
#pragma once

#include <spawn.h>

namespace tavra::base {

// One posix_spawn settings object, initialised on construction and destroyed
// on scope exit when its initialisation succeeded.
template <typename Settings, int (*initialise)(Settings*), int (*destroy)(Settings*)>
class SpawnSettings {
public:
    SpawnSettings() { ok_ = initialise(&settings_) == 0; }
    ~SpawnSettings() {
        if (ok_) destroy(&settings_);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    bool ok() const { return ok_; }
    Settings* get() { return &settings_; }

private:
    Settings settings_{};
    bool ok_ = false;
};

using SpawnActions = SpawnSettings<posix_spawn_file_actions_t, posix_spawn_file_actions_init,
                                   posix_spawn_file_actions_destroy>;
using SpawnAttributes =
    SpawnSettings<posix_spawnattr_t, posix_spawnattr_init, posix_spawnattr_destroy>;

}  // namespace tavra::base
