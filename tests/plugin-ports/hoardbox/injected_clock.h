// A wall clock that tests set by hand. This program defines time() itself
// and exports it, so a plug-in loaded into it reads this clock instead of
// the system's: its call to time() binds to the first definition in the
// process, which is the program's. Until a test sets it, the clock runs.
#pragma once

#include <cstdint>

namespace tavra::testing {

// Stops the clock at `seconds` since the epoch.
void setInjectedTime(int64_t seconds);

// Moves the stopped clock on (or, with a negative number, back).
void advanceInjectedTime(int64_t seconds);

// Lets the clock run with the system's again.
void releaseInjectedTime();

}  // namespace tavra::testing
