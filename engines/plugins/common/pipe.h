#pragma once

#include "unique_fd.h"

namespace tavra::plugins {

struct Pipe {
    UniqueFd readEnd;
    UniqueFd writeEnd;
};

// A pipe whose ends are close-on-exec from the start, so that no child spawned
// meanwhile inherits them. Raises "pipe failed".
Pipe openPipe();

// Puts a descriptor into non-blocking mode; false when that fails.
bool setNonBlocking(int fd);

}  // namespace tavra::plugins
