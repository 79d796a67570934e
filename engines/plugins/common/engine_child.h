#pragma once

#include <sys/types.h>

#include <filesystem>

#include "base/unique_fd.h"

namespace tavra::plugins {

// An engine program running as a child process, with a pipe on its standard
// input and one on its standard output. The object owns the process and both
// pipe ends: stopping it (or destroying it) kills the child with SIGKILL,
// reaps it and closes the pipes.
class EngineChild {
public:
    EngineChild() = default;
    ~EngineChild() { stop(); }

    EngineChild(EngineChild&& other) noexcept;
    EngineChild& operator=(EngineChild&& other) noexcept;
    EngineChild(const EngineChild&) = delete;
    EngineChild& operator=(const EngineChild&) = delete;

    // Spawns `program` (an absolute path) with `workFolder` as its working
    // folder, the pipes on descriptors 0 and 1 and /dev/null on descriptor 2.
    // The child leads a process group of its own unless the environment
    // variable TAVRA_CORPUS_PARENT_OWNS_GROUP is exactly "1". Raises "pipe
    // failed" or `spawnFailed`; nothing stays open after a failure.
    static EngineChild start(const std::filesystem::path& program,
                             const std::filesystem::path& workFolder, const char* spawnFailed);

    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool ownsGroup() const { return ownsGroup_; }
    // Write end of the pipe to the child's standard input (non-blocking).
    int input() const { return input_.get(); }
    // Read end of the pipe from the child's standard output (non-blocking).
    int output() const { return output_.get(); }

    // Kills the child (its whole group when it leads one), waits for it and
    // closes both pipes. Does nothing when no child runs; never fails.
    void stop() noexcept;

private:
    pid_t pid_ = -1;
    bool ownsGroup_ = true;
    base::UniqueFd input_;
    base::UniqueFd output_;
};

// Whether a child started now gets a process group of its own.
bool childGetsOwnGroup();

}  // namespace tavra::plugins
