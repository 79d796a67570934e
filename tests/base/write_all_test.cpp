// Whole writes to a blocking descriptor: every byte arrives across partial
// and interrupted writes, and a failing descriptor is reported.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "base/unique_fd.h"
#include "base/write_all.h"

namespace {

using tavra::base::UniqueFd;
using tavra::base::writeAll;

void ignoreSignal(int) {}

// A handler that does not restart the calls it interrupts, so that a write
// blocked on a full pipe comes back early; the old one is put back after.
class InterruptingSignal {
public:
    explicit InterruptingSignal(int signal) : signal_(signal) {
        struct sigaction action {};
        action.sa_handler = ignoreSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(signal_, &action, &previous_);
    }
    ~InterruptingSignal() { sigaction(signal_, &previous_, nullptr); }
    InterruptingSignal(const InterruptingSignal&) = delete;
    InterruptingSignal& operator=(const InterruptingSignal&) = delete;

private:
    int signal_;
    struct sigaction previous_ {};
};

TEST(WriteAll, EveryByteArrivesThroughPartialAndInterruptedWrites) {
    const InterruptingSignal interrupting(SIGUSR1);
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);
    std::string bytes(1 << 20, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);

    // The pipe holds far less than the bytes, so the writer blocks; it is
    // interrupted a few times before anything is read.
    const pthread_t writer = pthread_self();
    std::string received;
    std::thread reader([&] {
        for (int i = 0; i < 5; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            pthread_kill(writer, SIGUSR1);
        }
        char buffer[65536];
        for (ssize_t count; (count = read(readEnd.get(), buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<std::size_t>(count));
    });
    EXPECT_TRUE(writeAll(writeEnd.get(), bytes));
    writeEnd.reset();
    reader.join();
    EXPECT_TRUE(received == bytes);
}

TEST(WriteAll, AFailingDescriptorIsReported) {
    EXPECT_FALSE(writeAll(-1, "x"));
    EXPECT_EQ(errno, EBADF);
    const UniqueFd readOnly(open("/dev/null", O_RDONLY | O_CLOEXEC));
    EXPECT_FALSE(writeAll(readOnly.get(), "x"));
    EXPECT_TRUE(writeAll(-1, ""));
}

}  // namespace
