// What ends a run besides a failed wait: a stop signal, the end (or
// replacement) of the parent, and the appearance of shutdown.signal. Looked
// at by the main loop between connections and by an answer while it is
// being sent, so that a slow peer cannot hold a stop up.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <utility>

#include "qev_http_helper/http_limits.h"

namespace tavra::qev {

class StopWatch {
public:
    using Clock = std::chrono::steady_clock;

    // The longest time between two looks at the parent and shutdown.signal
    // while an answer is sent: the main loop's slice, so that a stop is
    // noticed as soon during an answer as between connections.
    static constexpr auto kLookInterval = std::chrono::milliseconds(kPollSliceMilliseconds);

    StopWatch(pid_t parent, std::filesystem::path shutdownSignal)
        : parent_(parent), shutdownSignal_(std::move(shutdownSignal)) {}

    // Looks at all three now. Once a stop has been seen it stays seen.
    bool stopNow();

    // Reads the stop flag, and looks at the parent and shutdown.signal when
    // the look interval has passed since they were last looked at.
    bool stopDue();

    // Time left until stopDue looks at the parent and shutdown.signal again.
    std::chrono::milliseconds untilNextLook() const;

private:
    pid_t parent_;
    std::filesystem::path shutdownSignal_;
    Clock::time_point lastLook_{};
    bool stopped_ = false;
};

}  // namespace tavra::qev
