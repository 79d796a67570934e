#include "process_state.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace tavra::testing {

pid_t lastPid(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line;
    std::string last;
    while (std::getline(in, line)) {
        if (!line.empty()) last = line;
    }
    // A missing or empty file gives -1. A last line that is not a number makes std::stol throw.
    return last.empty() ? -1 : static_cast<pid_t>(std::stol(last));
}

bool isGone(pid_t pid) {
    // Signal 0 only probes. Only ESRCH counts as gone, so EPERM still means the process exists.
    // The pid > 0 check keeps kill from addressing a whole group.
    return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
}

bool hasEnded(pid_t pid) {
    if (isGone(pid)) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    // The name in parentheses may hold spaces or ')', so the state letter is taken after the last
    // ')'. For "42 (a b) Z 1", it is the 'Z' at close + 2.
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

bool awaitExit(pid_t pid) {
    // 1000 polls of 10 ms make the ten-second limit.
    for (int i = 0; i < 1000; ++i) {
        if (hasEnded(pid)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

pid_t processGroup(pid_t pid) {
    return getpgid(pid);
}

}  // namespace tavra::testing
