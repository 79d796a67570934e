#include "process_state.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

namespace tavra::testing {

pid_t lastPid(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::string last;
    while (std::getline(in, line)) {
        if (!line.empty()) last = line;
    }
    return last.empty() ? -1 : static_cast<pid_t>(std::stol(last));
}

bool isGone(pid_t pid) {
    return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
}

bool hasEnded(pid_t pid) {
    if (isGone(pid)) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

bool awaitExit(pid_t pid) {
    // Generous: a process that was killed or told to exit ends at once, but a
    // busy machine may take long to schedule it; only a failing test waits.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!hasEnded(pid)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

pid_t processGroup(pid_t pid) {
    return getpgid(pid);
}

pid_t runningProcessOf(const std::filesystem::path& program) {
    const std::string wanted = std::filesystem::absolute(program).lexically_normal().string();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        // A zombie has no program file any more, so the link cannot be read.
        char target[PATH_MAX];
        const std::string link = entry.path().string() + "/exe";
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        if (length <= 0) continue;
        if (std::string(target, static_cast<std::size_t>(length)) == wanted) {
            return static_cast<pid_t>(std::stol(name));
        }
    }
    return -1;
}

}  // namespace tavra::testing
