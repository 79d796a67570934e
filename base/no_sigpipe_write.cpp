#include "base/no_sigpipe_write.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace tavra::base {

namespace {

sigset_t onlySigpipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

bool sigpipePending() {
    sigset_t pending;
    sigemptyset(&pending);
    return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

// Takes one pending SIGPIPE without waiting. Only called when the signal is
// blocked in this thread, so it cannot be delivered in the meantime.
void consumeSigpipe(const sigset_t& set) {
    const timespec zero{0, 0};
    while (sigtimedwait(&set, nullptr, &zero) < 0 && errno == EINTR) {
    }
}

// Blocks SIGPIPE in the calling thread for its lifetime and restores the
// previous mask afterwards, so that nothing spawned later inherits the block.
class SigpipeBlock {
public:
    explicit SigpipeBlock(const sigset_t& set) {
        blocked_ = pthread_sigmask(SIG_BLOCK, &set, &previous_) == 0;
    }
    ~SigpipeBlock() {
        if (blocked_) pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    SigpipeBlock(const SigpipeBlock&) = delete;
    SigpipeBlock& operator=(const SigpipeBlock&) = delete;

    bool blocked() const { return blocked_; }

private:
    sigset_t previous_{};
    bool blocked_ = false;
};

}  // namespace

ssize_t writeWithoutSigpipe(int fd, const void* data, std::size_t size) {
    const sigset_t set = onlySigpipe();
    SigpipeBlock block(set);
    if (!block.blocked()) {
        errno = EINVAL;
        return -1;
    }
    const bool wasPending = sigpipePending();
    const ssize_t written = write(fd, data, size);
    const int writeError = errno;
    // A SIGPIPE that was already pending belongs to someone else and stays.
    if (!wasPending && sigpipePending()) consumeSigpipe(set);
    errno = writeError;
    return written;
}

}  // namespace tavra::base
