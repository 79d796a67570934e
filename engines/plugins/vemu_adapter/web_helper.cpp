/*
 * Spawns a helper child whose standard output is a pipe and reads its ready line. Later it checks
 * on the child, terminates it and reaps it with waitpid. pid_ is the only state: a positive value
 * names a child not yet known to have ended, and each path that finds the child gone or stops it
 * resets pid_ to -1.
 */
#include "vemu_adapter/web_helper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "base/spawn_settings.h"
#include "common/pipe.h"

extern char** environ;

namespace tavra::vemu_adapter {

namespace {

constexpr auto kReadyWait = std::chrono::seconds(3);
constexpr int kPollSliceMilliseconds = 100;
constexpr std::size_t kReadyReadLimit = 100;
// Twenty checks 50 ms apart give the child about a second to leave after SIGTERM.
constexpr int kTermChecks = 20;
constexpr auto kTermCheckPause = std::chrono::milliseconds(50);

// Retries when a signal interrupts the wait, then gives the pid once the child is reaped, 0 while
// it runs, and -1 on error.
pid_t waitWithoutBlocking(pid_t pid) {
    pid_t result;
    do {
        result = waitpid(pid, nullptr, WNOHANG);
    } while (result < 0 && errno == EINTR);
    return result;
}

// ECHILD means there is no such child left to wait for, and that also counts as ended.
bool gone(pid_t pid, pid_t waited) {
    return waited == pid || (waited < 0 && errno == ECHILD);
}

// Collects what the helper writes until a newline, 100 bytes, end of file or
// three seconds. Each read is searched for the newline once, as it arrives.
std::string readReadyLine(int fd) {
    std::string collected;
    bool lineEnded = false;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < kReadyWait &&
           collected.size() < kReadyReadLimit && !lineEnded) {
        pollfd entry{fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, kPollSliceMilliseconds);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ready == 0) continue;
        char buffer[kReadyReadLimit];
        const ssize_t count = read(fd, buffer, sizeof buffer);
        // End of file means the child closed its output or exited, because the parent's write end
        // is already closed.
        if (count == 0) break;
        // A failed read, such as one that would block on the non-blocking descriptor, is retried
        // until the time runs out.
        if (count < 0) continue;
        const std::string_view piece(buffer, static_cast<std::size_t>(count));
        lineEnded = piece.find('\n') != std::string_view::npos;
        collected.append(piece);
    }
    return collected;
}

}  // namespace

pid_t WebHelper::poll() const {
    return waitWithoutBlocking(pid_);
}

bool WebHelper::alive() {
    if (pid_ <= 0) return false;
    if (poll() == 0) return true;
    pid_ = -1;
    return false;
}

bool WebHelper::start(const std::filesystem::path& program, const std::filesystem::path& ghost) {
    plugins::Pipe pipe;
    try {
        pipe = plugins::openPipe();
    } catch (const std::runtime_error&) {
        return false;
    }
    base::SpawnActions actions;
    // The child writes its standard output into the pipe and gets /dev/null for input and for
    // errors.
    if (!actions.ok() ||
        posix_spawn_file_actions_adddup2(actions.get(), pipe.writeEnd.get(), 1) != 0 ||
        posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0) != 0 ||
        posix_spawn_file_actions_addopen(actions.get(), 2, "/dev/null", O_WRONLY, 0) != 0) {
        return false;
    }
    const std::string programText = program.string();
    const std::string ghostText = ghost.string();
    const std::string parent = std::to_string(getpid());
    char* argv[] = {const_cast<char*>(programText.c_str()), const_cast<char*>(ghostText.c_str()),
                    const_cast<char*>(parent.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, programText.c_str(), actions.get(), nullptr, argv, environ);
    // The parent's write end is closed in every case, because otherwise reading would never see
    // end of file.
    pipe.writeEnd.reset();
    if (spawned != 0) return false;

    // pid_ is recorded before the wait, so stop() can end a helper that never becomes ready.
    pid_ = pid;
    plugins::setNonBlocking(pipe.readEnd.get());
    const std::string line = readReadyLine(pipe.readEnd.get());
    pipe.readEnd.reset();
    // An empty line fails the prefix test before back() is reached, and bytes after the newline in
    // the same read fail the last-byte test.
    const bool ready = line.rfind("READY ", 0) == 0 && line.back() == '\n' && poll() == 0;
    if (!ready) stop();
    return ready;
}

void WebHelper::stop() noexcept {
    if (pid_ <= 0) return;
    if (gone(pid_, poll())) {
        pid_ = -1;
        return;
    }
    kill(pid_, SIGTERM);
    // On the twentieth check the pause is followed by SIGKILL and a blocking wait, so the child is
    // reaped before pid_ is cleared.
    for (int check = 1; check <= kTermChecks; ++check) {
        if (gone(pid_, poll())) break;
        std::this_thread::sleep_for(kTermCheckPause);
        if (check == kTermChecks) {
            kill(pid_, SIGKILL);
            while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }
    pid_ = -1;
}

}  // namespace tavra::vemu_adapter
