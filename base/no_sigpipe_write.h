#pragma once

#include <sys/types.h>

#include <cstddef>

namespace tavra::base {

// write(2) that never lets a broken pipe raise SIGPIPE in the host process.
// Linux has no per-descriptor flag for this, so the signal is blocked in the
// calling thread for the duration of the write, a SIGPIPE raised by the write
// is consumed, and the thread's mask is restored before returning. The
// process-wide disposition of SIGPIPE is never touched. Returns what write
// returns, with errno set by the write (EPIPE when the reader is gone).
ssize_t writeWithoutSigpipe(int fd, const void* data, std::size_t size);

}  // namespace tavra::base
