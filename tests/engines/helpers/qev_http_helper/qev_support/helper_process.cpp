/*
 * Starts the built qev_http_helper under test control. HelperProcess spawns it directly, input
 * from /dev/null and output and error on pipes the test reads; HelperUnderShell makes the test a
 * subreaper and spawns it through /bin/sh, which stays its parent until the test closes the
 * shell's input. Both wait with one twenty-second patience through readLineFrom and
 * exitWithinPatience and kill and reap a helper left running. startServing writes a free port into
 * the ghost's qev_config.txt before each start and tries another port when the helper exits with
 * the busy-port status.
 */
#include "qev_support/helper_process.h"
#include "qev_support/http_client.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace tavra::testing::qev {

namespace {

// Generous: only a failing test waits this long.
constexpr auto kPatience = std::chrono::seconds(20);
// startServing tries at most five ports; only an exit with kBusyPortStatus makes it try the next.
constexpr int kPortAttempts = 5;
constexpr int kBusyPortStatus = 3;

struct Pipe {
    base::UniqueFd readEnd;
    base::UniqueFd writeEnd;
};

// Both ends are close-on-exec, so a child keeps only the copies dup2'd onto its standard
// descriptors.
Pipe makePipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    return {base::UniqueFd(ends[0]), base::UniqueFd(ends[1])};
}

// Clamped at 0 so that after the deadline poll returns at once instead of getting a negative,
// endless wait.
int remainingMilliseconds(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// One line from `fd` up to and with its newline, or all that came before the
// end or the patience ran out.
std::string readLineFrom(int fd) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (line.find('\n') == std::string::npos) {
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, remainingMilliseconds(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char byte;
        if (read(fd, &byte, 1) != 1) break;
        line.push_back(byte);
    }
    return line;
}

// The exit status of the child `pid`, or 128 + the signal that ended it;
// nothing when it still runs after the patience (or cannot be waited for).
std::optional<int> exitWithinPatience(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    int raw = 0;
    while (true) {
        const pid_t waited = waitpid(pid, &raw, WNOHANG);
        if (waited == pid) return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        if (waited < 0 && errno != EINTR) return std::nullopt;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string readUntilEnd(int fd) {
    std::string all;
    char buffer[4096];
    ssize_t count;
    while ((count = read(fd, buffer, sizeof buffer)) > 0) all.append(buffer, static_cast<std::size_t>(count));
    return all;
}

}  // namespace

std::filesystem::path helperProgram() {
    return TAVRA_TEST_QEV_HTTP_HELPER;
}

GhostFolder::GhostFolder() {
    std::filesystem::create_directories(html());
}

void GhostFolder::writePage(const std::filesystem::path& relative, std::string_view content) const {
    const auto file = html() / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

void GhostFolder::writeConfig(std::string_view content) const {
    std::ofstream(root() / "qev_config.txt", std::ios::binary) << content;
}

// The c_str pointers stay valid because program and arguments outlive posix_spawn. The write ends
// close when the constructor returns, leaving the helper as the only writer, so reading to end of
// file sees it finish.
HelperProcess::HelperProcess(const std::vector<std::string>& arguments) {
    Pipe output = makePipe();
    Pipe errors = makePipe();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output.writeEnd.get(), 1);
    posix_spawn_file_actions_adddup2(&actions, errors.writeEnd.get(), 2);
    const std::string program = helperProgram().string();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("spawn failed");
    output_ = std::move(output.readEnd);
    errors_ = std::move(errors.readEnd);
}

// status_ stays -1 only until waitExit reaps the helper; the EINTR-retried waitpid leaves no
// zombie.
HelperProcess::~HelperProcess() {
    if (status_ < 0 && pid_ > 0) {
        kill(pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

std::string HelperProcess::readLine() {
    return readLineFrom(output_.get());
}

// The status is cached since a reaped pid cannot be waited for again; on timeout the helper is
// killed and reaped and status_ set so the destructor skips it, yet this call returns -1.
int HelperProcess::waitExit() {
    if (status_ >= 0) return status_;
    const std::optional<int> status = exitWithinPatience(pid_);
    if (!status) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        status_ = 128 + SIGKILL;
        return -1;
    }
    status_ = *status;
    return status_;
}

void HelperProcess::sendSignal(int signal) const {
    kill(pid_, signal);
}

std::string HelperProcess::standardError() {
    return readUntilEnd(errors_.get());
}

// The subreaper flag must be set before the shell starts, so the helper, orphaned when the shell
// exits, is re-parented to the test. The script backgrounds the helper with program and root as $0
// and $1 and the shell's pid after them, prints "pid" and the helper's id, then blocks in read
// until toShell_ closes.
HelperUnderShell::HelperUnderShell(const GhostFolder& ghost) {
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) throw std::runtime_error("prctl");
    Pipe input = makePipe();
    Pipe output = makePipe();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input.readEnd.get(), 0);
    posix_spawn_file_actions_adddup2(&actions, output.writeEnd.get(), 1);
    ghost.writeConfig("localhost_number," + std::to_string(freeLoopbackPort()));
    std::string script = "\"$0\" \"$1\" $$ & echo \"pid $!\"; read ignored";
    std::string shell = "/bin/sh";
    std::string dashC = "-c";
    std::string program = helperProgram().string();
    std::string root = ghost.root().string();
    char* argv[] = {shell.data(), dashC.data(), script.data(), program.data(), root.data(), nullptr};
    const int spawned = posix_spawn(&shell_, shell.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    toShell_ = std::move(input.writeEnd);
    input.readEnd.reset();
    output.writeEnd.reset();
    if (spawned != 0) throw std::runtime_error("spawn");

    // Two lines come, in either order: the helper's id and its ready line.
    const std::string lines = readLineFrom(output.readEnd.get()) + readLineFrom(output.readEnd.get());
    const std::size_t pidAt = lines.find("pid ");
    const std::size_t readyAt = lines.find("READY ");
    if (pidAt == std::string::npos || readyAt == std::string::npos)
        throw std::runtime_error("no ready line: " + lines);
    helper_ = static_cast<pid_t>(std::stol(lines.substr(pidAt + 4)));
    port_ = std::stoi(lines.substr(readyAt + 6));
}

// endParent runs after the kill, closing the shell's input so its read returns and it can be
// reaped; helper_ is -1 once waitHelperExit reaped it.
HelperUnderShell::~HelperUnderShell() {
    if (helper_ > 0) {
        kill(helper_, SIGKILL);
        waitpid(helper_, nullptr, 0);
    }
    endParent();
}

// End of file on its read ends the shell; shell_ at -1 makes a second call skip waitpid.
void HelperUnderShell::endParent() {
    toShell_.reset();
    if (shell_ > 0) waitpid(shell_, nullptr, 0);
    shell_ = -1;
}

// Before endParent the helper is the shell's child, waitpid fails and the result is -1; helper_
// then stays set so the destructor still kills it.
int HelperUnderShell::waitHelperExit() {
    const std::optional<int> status = exitWithinPatience(helper_);
    if (!status) return -1;
    helper_ = -1;
    return *status;
}

std::vector<std::string> serverArguments(const GhostFolder& ghost) {
    return {ghost.root().string(), std::to_string(getpid())};
}

// Only a READY line naming this exact port counts as started; any other exit status, or -1 on
// timeout, stops the retries. A failed attempt's process is destroyed at the end of its turn.
RunningHelper startServing(const GhostFolder& ghost) {
    for (int attempt = 0; attempt < kPortAttempts; ++attempt) {
        const int port = freeLoopbackPort();
        ghost.writeConfig("localhost_number, " + std::to_string(port) + "\n");
        auto process = std::make_unique<HelperProcess>(serverArguments(ghost));
        if (process->readLine() == "READY " + std::to_string(port) + "\n") return {std::move(process), port};
        if (process->waitExit() != kBusyPortStatus) break;
    }
    throw std::runtime_error("helper did not start");
}

// Binding to port 0 lets the system choose; getsockname then reads the chosen port back, in
// network byte order.
LoopbackListener listenOnFreePort() {
    LoopbackListener listener{base::UniqueFd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)), 0};
    sockaddr_in address = loopbackAddress(0);
    socklen_t length = sizeof address;
    if (bind(listener.socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener.socket.get(), 1) != 0 ||
        getsockname(listener.socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free port");
    listener.port = ntohs(address.sin_port);
    return listener;
}

// The listener closes on return, so the port is free only until something else takes it.
int freeLoopbackPort() {
    return listenOnFreePort().port;
}

}  // namespace tavra::testing::qev
