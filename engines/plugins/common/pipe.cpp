/*
 * Creates pipes whose ends are close-on-exec, and switches descriptors to non-blocking mode.
 */
#include "common/pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "common/exchange_errors.h"

namespace tavra::plugins {

Pipe openPipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(errors::kPipeFailed);
    return Pipe{base::UniqueFd(fds[0]), base::UniqueFd(fds[1])};
}

bool setNonBlocking(int fd) {
    // The current flags are read first, so adding O_NONBLOCK keeps the other flags.
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace tavra::plugins
