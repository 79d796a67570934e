// How a running qev_http_helper ends: stop signals, shutdown.signal, the end
// of its parent, and what it leaves behind.
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "qev_support/helper_process.h"
#include "qev_support/http_client.h"

namespace tavra::testing::qev {
namespace {

namespace fs = std::filesystem;

// A page that a slow reader takes far longer to drain than any of the
// test's waits, so that an answer still runs when the stop comes.
constexpr std::size_t kSlowPageSize = 8 << 20;

// A connection to the helper on which the answer of a large page is being
// taken slowly.
struct SlowAnswer {
    base::UniqueFd connection;
    std::unique_ptr<SlowReader> reader;
};

class QevHelperStop : public ::testing::Test {
protected:
    fs::path runningSignal() const { return ghost.localweb() / "running.signal"; }
    fs::path shutdownSignal() const { return ghost.localweb() / "shutdown.signal"; }

    // Asks the helper at `port` for the large page and returns once its
    // first bytes have come.
    SlowAnswer beginSlowAnswer(int port) {
        ghost.writePage("big.bin", std::string(kSlowPageSize, 'b'));
        SlowAnswer answer{connectTo(port, 4096), nullptr};
        sendBytes(answer.connection.get(),
                  request("GET /big.bin HTTP/1.1", {"Host: localhost:" + std::to_string(port)}));
        answer.reader =
            std::make_unique<SlowReader>(answer.connection.get(), std::chrono::milliseconds(50));
        answer.reader->awaitFirstBytes();
        return answer;
    }

    GhostFolder ghost;
};

TEST_F(QevHelperStop, AShutdownSignalEndsTheRunAndStays) {
    RunningHelper helper = startServing(ghost);
    std::ofstream(shutdownSignal()).put('\n');
    EXPECT_EQ(helper.process->waitExit(), 0);
    EXPECT_FALSE(fs::exists(runningSignal()));
    EXPECT_TRUE(fs::exists(shutdownSignal()));
}

TEST_F(QevHelperStop, ARunningSignalPutInPlaceBySomeoneElseStays) {
    RunningHelper helper = startServing(ghost);
    fs::remove(runningSignal());
    std::ofstream(runningSignal()) << "another run";
    helper.process->sendSignal(SIGTERM);
    EXPECT_EQ(helper.process->waitExit(), 0);
    ASSERT_TRUE(fs::exists(runningSignal()));
    EXPECT_EQ(fs::file_size(runningSignal()), 11u);
}

TEST_F(QevHelperStop, AStopWhileARequestIsReadEndsItWithoutAnAnswer) {
    RunningHelper helper = startServing(ghost);
    const base::UniqueFd connection = connectTo(helper.port);
    sendBytes(connection.get(), "GET / HTTP/1.1\r\nHost: localhost:");
    // The helper is now waiting for the rest of the request.
    EXPECT_FALSE(readableWithin(connection.get(), 200));
    helper.process->sendSignal(SIGTERM);
    EXPECT_EQ(helper.process->waitExit(), 0);
    EXPECT_EQ(receiveAll(connection.get()), "");
    EXPECT_FALSE(fs::exists(runningSignal()));
}

// A peer that drains an answer slowly must not hold up a stop: the answer
// is cut off and running.signal removed, so that the next start works.
TEST_F(QevHelperStop, AStopDuringASlowAnswerEndsItAndRemovesTheRunningSignal) {
    RunningHelper helper = startServing(ghost);
    SlowAnswer answer = beginSlowAnswer(helper.port);
    helper.process->sendSignal(SIGTERM);
    EXPECT_EQ(helper.process->waitExit(), 0);
    EXPECT_LT(answer.reader->stop().size(), kSlowPageSize);
    EXPECT_FALSE(fs::exists(runningSignal()));

    RunningHelper next = startServing(ghost);
    next.process->sendSignal(SIGTERM);
    EXPECT_EQ(next.process->waitExit(), 0);
}

TEST_F(QevHelperStop, AShutdownSignalDuringASlowAnswerEndsIt) {
    RunningHelper helper = startServing(ghost);
    SlowAnswer answer = beginSlowAnswer(helper.port);
    std::ofstream(shutdownSignal()).put('\n');
    EXPECT_EQ(helper.process->waitExit(), 0);
    EXPECT_LT(answer.reader->stop().size(), kSlowPageSize);
    EXPECT_FALSE(fs::exists(runningSignal()));
    EXPECT_TRUE(fs::exists(shutdownSignal()));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

// The helper's virtual memory size in bytes, from /proc.
rlim_t memorySize(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (status >> word) {
        if (word == "VmSize:") {
            rlim_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return 0;
}

// A failure inside the loop (here memory running out while a large page is
// read) ends the run with status 2, and still removes running.signal.
TEST_F(QevHelperStop, AFailureWhileServingEndsWithStatusTwoAndRemovesTheRunningSignal) {
    if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer reserves the address space itself";
    constexpr std::size_t kPageSize = 30 << 20;
    constexpr rlim_t kHeadroom = 8 << 20;
    ghost.writePage("big.bin", std::string(kPageSize, 'b'));
    RunningHelper helper = startServing(ghost);
    const rlim_t size = memorySize(helper.process->pid());
    ASSERT_GT(size, 0u);
    const rlimit limit{size + kHeadroom, size + kHeadroom};
    ASSERT_EQ(prlimit(helper.process->pid(), RLIMIT_AS, &limit, nullptr), 0);
    EXPECT_EQ(roundTrip(helper.port, request("GET /big.bin HTTP/1.1", {"Host: localhost:" + std::to_string(helper.port)})), "");
    EXPECT_EQ(helper.process->waitExit(), 2);
    EXPECT_FALSE(fs::exists(runningSignal()));
}

// Adopted by this process, the helper sees that its parent has changed.
TEST_F(QevHelperStop, TheEndOfTheParentEndsTheRun) {
    HelperUnderShell helper(ghost);
    EXPECT_TRUE(fs::exists(runningSignal()));
    helper.endParent();
    EXPECT_EQ(helper.waitHelperExit(), 0);
    EXPECT_FALSE(fs::exists(runningSignal()));
}

TEST_F(QevHelperStop, TheEndOfTheParentDuringASlowAnswerEndsIt) {
    HelperUnderShell helper(ghost);
    SlowAnswer answer = beginSlowAnswer(helper.port());
    helper.endParent();
    EXPECT_EQ(helper.waitHelperExit(), 0);
    EXPECT_LT(answer.reader->stop().size(), kSlowPageSize);
    EXPECT_FALSE(fs::exists(runningSignal()));
}

}  // namespace
}  // namespace tavra::testing::qev
