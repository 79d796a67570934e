#include "qev_http_helper/stop_watch.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include "qev_http_helper/signal_files.h"
#include "qev_http_helper/stop_flag.h"

namespace tavra::qev {

namespace {

// The parent has ended when this process was adopted by another, or when no
// process has its id any more.
bool parentGone(pid_t parent) {
    return getppid() != parent || kill(parent, 0) != 0;
}

}  // namespace

bool StopWatch::stopNow() {
    lastLook_ = Clock::now();
    stopped_ = stopped_ || stopRequested() || parentGone(parent_) ||
               presenceOf(shutdownSignal_) == Presence::present;
    return stopped_;
}

bool StopWatch::stopDue() {
    if (stopped_ || stopRequested()) return true;
    return untilNextLook().count() == 0 && stopNow();
}

std::chrono::milliseconds StopWatch::untilNextLook() const {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(lastLook_ + kLookInterval - Clock::now());
    return std::max(left, std::chrono::milliseconds(0));
}

}  // namespace tavra::qev
