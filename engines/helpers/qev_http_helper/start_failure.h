// Exit statuses of the helper, and the failure that carries one to main.
#pragma once

#include <stdexcept>

namespace tavra::qev {

constexpr int kExitStopped = 0;
// Bad arguments, an unusable served folder, or any failure that escapes.
constexpr int kExitFailure = 2;
constexpr int kExitNoSocket = 3;
constexpr int kExitRunningSignal = 4;
constexpr int kExitShutdownSignal = 5;

// A start-up step that failed: the program ends with `status`.
class StartFailure : public std::runtime_error {
public:
    StartFailure(int status, const char* what) : std::runtime_error(what), status_(status) {}
    int status() const { return status_; }

private:
    int status_;
};

}  // namespace tavra::qev
