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
#include <string>
#include <thread>

#include "qev_support/helper_process.h"
#include "qev_support/http_client.h"

extern char** environ;

namespace tavra::testing::qev {
namespace {

namespace fs = std::filesystem;

class QevHelperStop : public ::testing::Test {
protected:
    fs::path runningSignal() const { return ghost.localweb() / "running.signal"; }
    fs::path shutdownSignal() const { return ghost.localweb() / "shutdown.signal"; }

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
    constexpr std::size_t kPageSize = 8 << 20;
    ghost.writePage("big.bin", std::string(kPageSize, 'b'));
    RunningHelper helper = startServing(ghost);
    const base::UniqueFd connection = connectTo(helper.port, 4096);
    sendBytes(connection.get(), request("GET /big.bin HTTP/1.1", {"Host: localhost:" + std::to_string(helper.port)}));

    SlowReader reader(connection.get(), std::chrono::milliseconds(20));
    reader.awaitFirstBytes();
    helper.process->sendSignal(SIGTERM);
    const int status = helper.process->waitExit();
    EXPECT_EQ(status, 0);
    EXPECT_LT(reader.stop().size(), kPageSize);
    EXPECT_FALSE(fs::exists(runningSignal()));

    RunningHelper next = startServing(ghost);
    next.process->sendSignal(SIGTERM);
    EXPECT_EQ(next.process->waitExit(), 0);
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

// The helper's parent is a shell that ends when its standard input closes;
// this process adopts the orphan, so it can see how the helper ended.
TEST_F(QevHelperStop, TheEndOfTheParentEndsTheRun) {
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    int input[2];
    int output[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
    base::UniqueFd toShell(input[1]);
    const base::UniqueFd fromShell(output[0]);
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
    pid_t shellPid = -1;
    ASSERT_EQ(posix_spawn(&shellPid, shell.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);

    // Two lines come, in either order: the helper's id and its ready line.
    std::string lines;
    char byte;
    while (std::count(lines.begin(), lines.end(), '\n') < 2 && readableWithin(fromShell.get(), 20000) &&
           read(fromShell.get(), &byte, 1) == 1)
        lines.push_back(byte);
    EXPECT_NE(lines.find("READY "), std::string::npos) << lines;
    const std::size_t pidAt = lines.find("pid ");
    ASSERT_NE(pidAt, std::string::npos) << lines;
    const pid_t helper = static_cast<pid_t>(std::stol(lines.substr(pidAt + 4)));
    EXPECT_TRUE(fs::exists(runningSignal()));

    toShell.reset();
    int raw = 0;
    ASSERT_EQ(waitpid(shellPid, &raw, 0), shellPid);
    // Adopted by this process, the helper sees that its parent has changed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    pid_t waited = 0;
    while ((waited = waitpid(helper, &raw, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (waited != helper) {
        kill(helper, SIGKILL);
        waitpid(helper, nullptr, 0);
    }
    ASSERT_EQ(waited, helper);
    EXPECT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    EXPECT_FALSE(fs::exists(runningSignal()));
}

}  // namespace
}  // namespace tavra::testing::qev
