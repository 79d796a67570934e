#pragma once

#include <chrono>

namespace tavra::plugins {

// One point on the monotonic clock that a whole exchange is measured against.
class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    static Deadline after(Clock::duration span) { return Deadline(Clock::now() + span); }

    Clock::duration remaining() const { return at_ - Clock::now(); }

private:
    explicit Deadline(Clock::time_point at) : at_(at) {}

    Clock::time_point at_;
};

}  // namespace tavra::plugins
