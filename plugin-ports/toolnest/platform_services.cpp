/*
 * Gives Toolnest's platform calls a form that needs no display server or main dispatch queue: the
 * home folder from the environment or the password database, main-thread work under a lock, alert
 * answers taken from the environment, and file-size text in decimal units.
 */
#include "toolnest/platform_services.h"

#include <pwd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace toolnest {

namespace {

bool on_main_thread() {
    // On Linux, the main thread's thread id equals the process id.
    return static_cast<pid_t>(::syscall(SYS_gettid)) == ::getpid();
}

// Stands for the serial order of the main queue.
std::mutex& main_queue_lock() {
    static std::mutex lock;
    return lock;
}

// The number with `decimals` digits after the point, then trailing zeros and
// a bare point dropped.
std::string trimmed_decimal(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string out = text;
    // The guard keeps the zeros of a whole number: with 0 decimals "100" has no point and stays
    // "100".
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    return out;
}

}  // namespace

std::string home_folder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf can give -1 when there is no fixed limit; a 16384-byte buffer is used then.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr)
        return found->pw_dir;
    return "";
}

void run_on_main_thread(const std::function<void()>& work) {
    if (on_main_thread()) {
        work();
        return;
    }
    // The lock orders calls from other threads among themselves; calls on the main thread do not
    // take it.
    std::lock_guard<std::mutex> serial(main_queue_lock());
    work();
}

int run_modal_alert(const AlertSpec&) {
    const char* answer = std::getenv("TAVRA_ALERT_ANSWER");
    if (answer == nullptr || *answer == '\0') return k_second_button;
    char* end = nullptr;
    errno = 0;
    const long code = std::strtol(answer, &end, 10);
    // Only a whole decimal text counts: "1000" answers the first button, while "10x" or an
    // out-of-range number answers the second.
    if (errno != 0 || *end != '\0') return k_second_button;
    return static_cast<int>(code);
}

std::string format_byte_count(uint64_t bytes) {
    if (bytes == 0) return "Zero KB";
    if (bytes == 1) return "1 byte";
    if (bytes < 1000) return std::to_string(bytes) + " bytes";
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(bytes) / 1000.0;
    size_t unit = 0;
    // Move up a unit once the rounded figure would reach 1000.
    while (unit + 1 < std::size(units)) {
        const int decimals = unit == 0 ? 0 : unit == 1 ? 1 : 2;
        const double scale = std::pow(10.0, decimals);
        // E.g. 999950 bytes is 999.95 KB, which rounds to 1000 with no decimals, so it becomes
        // 0.99995 MB; at one decimal that rounds to 1.0, printed "1.0" and trimmed to "1 MB".
        if (std::round(value * scale) / scale < 1000.0) break;
        value /= 1000.0;
        ++unit;
    }
    const int decimals = unit == 0 ? 0 : unit == 1 ? 1 : 2;
    return trimmed_decimal(value, decimals) + " " + units[unit];
}

}  // namespace toolnest
