// The start-up checks of the helper: its parent, the served folder and the
// listening socket. Each throws StartFailure with the status to exit with.
#pragma once

#include <sys/types.h>

#include <filesystem>

#include "base/unique_fd.h"

namespace tavra::qev {

// The parent's process id from its decimal text; it must be the id of this
// process's parent.
pid_t parentFromArgument(const char* text);

// Opens the served folder as a directory; it must be reached without any
// symbolic link, neither in its own name nor in a folder above it.
base::UniqueFd openServedFolder(const std::filesystem::path& folder);

// A socket listening on 127.0.0.1 at the port.
base::UniqueFd listenOnLoopback(int port);

}  // namespace tavra::qev
