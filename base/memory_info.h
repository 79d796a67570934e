#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavra::base {

// The machine's memory figures in bytes. A figure the system would not tell
// is absent; what stands in for it is the caller's choice.
struct MemoryFigures {
    std::optional<uint64_t> physicalTotal;
    std::optional<uint64_t> physicalAvailable;
    std::optional<uint64_t> swapTotal;
    std::optional<uint64_t> swapAvailable;
};

// Reads the figures from /proc/meminfo (MemTotal, MemAvailable, SwapTotal,
// SwapFree); each figure it lacks, or all of them when it cannot be read,
// comes from sysinfo(2) instead.
MemoryFigures readMemoryFigures();

// The figures of a text in the form of /proc/meminfo: "Name:   <number> kB"
// per line. Lines that are not of that form, and numbers too large for a
// byte count, are skipped.
MemoryFigures parseMeminfo(std::string_view text);

}  // namespace tavra::base
