#pragma once

#include <sys/types.h>

#include <filesystem>

namespace tavra::testing {

// The process id on the last line of a file written by a stand-in program.
pid_t lastPid(const std::filesystem::path& file);

// Whether the process has ended (gone, or a zombie not yet reaped).
bool hasEnded(pid_t pid);

// Whether the process id names no process at all (reaped or never there).
bool isGone(pid_t pid);

// Waits up to ten seconds until the process has ended; false if it has not.
bool awaitExit(pid_t pid);

// The process group of a process, or -1.
pid_t processGroup(pid_t pid);

}  // namespace tavra::testing
