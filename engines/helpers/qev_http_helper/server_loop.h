// The helper's main loop: one connection at a time until a stop.
#pragma once

#include <sys/types.h>

#include <filesystem>

namespace tavra::qev {

struct ServerSetup {
    int listener = -1;
    int folder = -1;
    int port = 0;
    pid_t parent = 0;
    std::filesystem::path shutdownSignal;
};

// Serves connections until a stop signal, the parent's end (or replacement),
// the appearance of shutdown.signal, or a failed wait. Wakes at least every
// poll slice to look at these.
void serveUntilStopped(const ServerSetup& setup);

}  // namespace tavra::qev
