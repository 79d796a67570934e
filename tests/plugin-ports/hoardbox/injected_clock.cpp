/*
 * Keeps one process-wide injected second count in an atomic and defines time() to return it, or
 * the CLOCK_REALTIME seconds while it holds -1. The setters, the advancer and time() share only
 * that atomic. Setting -1 by hand also counts as running.
 */
#include "injected_clock.h"

#include <time.h>

#include <atomic>

namespace tavra::testing {

namespace {

constexpr int64_t k_running = -1;

std::atomic<int64_t> injected{k_running};

}  // namespace

void setInjectedTime(int64_t seconds) {
    injected = seconds;
}

void advanceInjectedTime(int64_t seconds) {
    injected += seconds;
}

void releaseInjectedTime() {
    injected = k_running;
}

}  // namespace tavra::testing

extern "C" time_t time(time_t* out) noexcept {
    int64_t now = tavra::testing::injected;
    if (now == tavra::testing::k_running) {
        timespec system{};
        clock_gettime(CLOCK_REALTIME, &system);
        now = system.tv_sec;
    }
    if (out != nullptr) *out = static_cast<time_t>(now);
    return static_cast<time_t>(now);
}
