// The two signal files in the ghost's localweb folder: running.signal, which
// the helper owns while it runs, and shutdown.signal, which asks it to stop.
#pragma once

#include <sys/types.h>

#include <filesystem>

#include "base/unique_fd.h"

namespace tavra::qev {

enum class Presence { present, absent, unknown };

// Whether something is at the path (a symbolic link counts, unfollowed).
Presence presenceOf(const std::filesystem::path& path);

// running.signal, created exclusively and empty; removed again when the
// object goes, but only while it is still the file that was created, so a
// file someone else has put in its place stays.
class RunningSignal {
public:
    // Throws StartFailure with kExitRunningSignal when the file exists
    // already or cannot be created.
    explicit RunningSignal(std::filesystem::path path);
    ~RunningSignal();
    RunningSignal(const RunningSignal&) = delete;
    RunningSignal& operator=(const RunningSignal&) = delete;

private:
    std::filesystem::path path_;
    base::UniqueFd fd_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

}  // namespace tavra::qev
