// Running a dictionary's shell command in the engine's own process. Standard
// input and output of the engine are its command channel, so the command
// must not touch them: it reads from /dev/null and writes its output where
// the engine writes its diagnostics.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Runs `/bin/sh -c command` and waits for the shell: its exit status
// (0..255), 128 plus the signal number when a signal ended it, or nothing
// when it could not be started or waited for.
std::optional<int32_t> runShellCommand(const std::string& command);

// Starts `/bin/sh -c command` in the background without waiting for it; true
// when it was started. Nothing is left behind to reap.
bool startShellCommand(const std::string& command);
