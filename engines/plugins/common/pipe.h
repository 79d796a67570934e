#pragma once

#include "base/unique_fd.h"

namespace tavra::plugins {

struct Pipe {
    base::UniqueFd readEnd;
    base::UniqueFd writeEnd;
};

// A pipe whose ends are close-on-exec from the start, so that no child spawned
// meanwhile inherits them. Raises "pipe failed".
Pipe openPipe();

// Puts a descriptor into non-blocking mode; false when that fails.
bool setNonBlocking(int fd);

}  // namespace tavra::plugins
