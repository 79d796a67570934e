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

// How long each kind of exchange with an engine child may take.
struct Deadlines {
    std::chrono::milliseconds load{60'000};
    std::chrono::milliseconds request{20'000};
    std::chrono::milliseconds unload{10'000};
};

}  // namespace tavra::plugins
