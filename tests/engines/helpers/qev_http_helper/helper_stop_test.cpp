// How a running qev_http_helper ends: stop signals, shutdown.signal, the end
// of its parent, and what it leaves behind.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "qev_support/helper_process.h"
#include "qev_support/http_client.h"

extern char** environ;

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

// The helper started by a shell that stays its parent until the shell's
// standard input closes. This process is made a subreaper, so it adopts the
// orphaned helper and can see how it ended.
class HelperUnderShell {
public:
    explicit HelperUnderShell(const GhostFolder& ghost) {
        if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) throw std::runtime_error("prctl");
        int input[2];
        int output[2];
        if (pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        toShell_.reset(input[1]);
        const base::UniqueFd fromShell(pipe2(output, O_CLOEXEC) == 0 ? output[0] : -1);
        if (!fromShell.valid()) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        ghost.writeConfig("localhost_number," + std::to_string(freeLoopbackPort()));
        std::string script = "\"$0\" \"$1\" $$ & echo \"pid $!\"; read ignored";
        std::string shell = "/bin/sh";
        std::string dashC = "-c";
        std::string program = helperProgram().string();
        std::string root = ghost.root().string();
        char* argv[] = {shell.data(), dashC.data(), script.data(), program.data(), root.data(), nullptr};
        const int spawned = posix_spawn(&shell_, shell.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        close(output[1]);
        if (spawned != 0) throw std::runtime_error("spawn");

        // Two lines come, in either order: the helper's id and its ready line.
        std::string lines;
        char byte;
        while (std::count(lines.begin(), lines.end(), '\n') < 2 &&
               readableWithin(fromShell.get(), 20000) && read(fromShell.get(), &byte, 1) == 1)
            lines.push_back(byte);
        const std::size_t pidAt = lines.find("pid ");
        const std::size_t readyAt = lines.find("READY ");
        if (pidAt == std::string::npos || readyAt == std::string::npos)
            throw std::runtime_error("no ready line: " + lines);
        helper_ = static_cast<pid_t>(std::stol(lines.substr(pidAt + 4)));
        port_ = std::stoi(lines.substr(readyAt + 6));
    }

    // A helper still running is killed; both processes are reaped.
    ~HelperUnderShell() {
        if (helper_ > 0) {
            kill(helper_, SIGKILL);
            waitpid(helper_, nullptr, 0);
        }
        endParent();
    }

    HelperUnderShell(const HelperUnderShell&) = delete;
    HelperUnderShell& operator=(const HelperUnderShell&) = delete;

    int port() const { return port_; }

    // Ends the shell, the helper's parent, and reaps it.
    void endParent() {
        toShell_.reset();
        if (shell_ > 0) waitpid(shell_, nullptr, 0);
        shell_ = -1;
    }

    // The helper's exit status once it has ended, or -1 when it still runs
    // after a generous wait.
    int waitHelperExit() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int raw = 0;
        pid_t waited = 0;
        while ((waited = waitpid(helper_, &raw, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (waited != helper_) return -1;
        helper_ = -1;
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }

private:
    base::UniqueFd toShell_;
    pid_t shell_ = -1;
    pid_t helper_ = -1;
    int port_ = 0;
};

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
