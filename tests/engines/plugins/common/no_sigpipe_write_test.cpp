/*
 * Checks writeWithoutSigpipe against a pipe. An ordinary write returns its byte count. A write to
 * a pipe with no reader fails with EPIPE, and the thread's SIGPIPE mask, disposition and pending
 * set come out as they went in. The helpers read that signal state without changing it, because
 * they pass null as the new mask or action so the calls only query.
 */
#include "base/no_sigpipe_write.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <ctime>

#include "common/pipe.h"

namespace {

using tavra::base::writeWithoutSigpipe;

// Passing nullptr as the new set makes pthread_sigmask only report the calling thread's current
// mask.
bool sigpipeBlocked() {
    sigset_t mask;
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    return sigismember(&mask, SIGPIPE) == 1;
}

bool sigpipePending() {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1;
}

sighandler_t sigpipeDisposition() {
    struct sigaction action {};
    sigaction(SIGPIPE, nullptr, &action);
    return action.sa_handler;
}

// Closing the read end leaves a write end with no reader, so a plain write to it would raise
// SIGPIPE and fail with EPIPE.
tavra::plugins::Pipe brokenPipe() {
    tavra::plugins::Pipe pipe = tavra::plugins::openPipe();
    pipe.readEnd.reset();
    return pipe;
}

TEST(NoSigpipeWrite, WritesLikeWrite) {
    tavra::plugins::Pipe pipe = tavra::plugins::openPipe();
    EXPECT_EQ(writeWithoutSigpipe(pipe.writeEnd.get(), "abc", 3), 3);
    char buffer[3];
    EXPECT_EQ(read(pipe.readEnd.get(), buffer, 3), 3);
}

// Were the signal delivered, the default action would end this test program.
TEST(NoSigpipeWrite, BrokenPipeFailsWithEpipeAndLeavesSignalStateAsItWas) {
    const sighandler_t disposition = sigpipeDisposition();
    const bool blocked = sigpipeBlocked();
    tavra::plugins::Pipe pipe = brokenPipe();
    // Cleared first so the EPIPE check cannot pass on a leftover errno.
    errno = 0;
    EXPECT_EQ(writeWithoutSigpipe(pipe.writeEnd.get(), "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    EXPECT_FALSE(sigpipePending());
    EXPECT_EQ(sigpipeBlocked(), blocked);
    EXPECT_EQ(sigpipeDisposition(), disposition);
}

// A SIGPIPE that was pending before the write is not the write's to take.
TEST(NoSigpipeWrite, KeepsASigpipeThatWasAlreadyPending) {
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGPIPE);
    sigset_t previous;
    // Blocking keeps the signal sent next pending instead of delivered; previous is restored at
    // the end.
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &only, &previous), 0);
    ASSERT_EQ(pthread_kill(pthread_self(), SIGPIPE), 0);
    tavra::plugins::Pipe pipe = brokenPipe();
    EXPECT_EQ(writeWithoutSigpipe(pipe.writeEnd.get(), "x", 1), -1);
    EXPECT_TRUE(sigpipePending());
    EXPECT_TRUE(sigpipeBlocked());
    const timespec zero{0, 0};
    // A zero timeout makes sigtimedwait return at once; taking the signal here clears it before
    // the old mask comes back, which could otherwise deliver it with its default action.
    EXPECT_EQ(sigtimedwait(&only, nullptr, &zero), SIGPIPE);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace
