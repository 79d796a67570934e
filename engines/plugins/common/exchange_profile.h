#pragma once

#include <cstddef>

namespace tavra::plugins {

// What differs between the adapters that share the child-process exchange:
// their size limits, the texts of the errors that name those limits, and how
// they treat host-operation lines and interrupted polls.
struct ExchangeProfile {
    // Longest line (newline included) that may be written to the child.
    std::size_t lineLimit;
    const char* lineTooLarge;
    // Most bytes that may wait in the read buffer after a read.
    std::size_t pendingLimit;
    const char* pendingTooLarge;
    // Error text of a failed poll.
    const char* pollFailed;
    // true: an interrupted poll is repeated with the same slice; false: the
    // wait returns and the caller's read or write tries again.
    bool repollWhenInterrupted;
    // Number of host-operation answers after which an exchange fails; 0 when
    // the adapter serves no host operations (the first line read is the reply).
    std::size_t hostOperationLimit;
};

}  // namespace tavra::plugins
