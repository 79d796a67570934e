/*
 * Turns raw memory figures, any of which may be missing, into the five signed numbers of the
 * report. Each step clamps, so the figures stay consistent and never wrap.
 */
#include "builtins/memory_report.h"

#include <algorithm>

namespace {

// Stops at UINT64_MAX instead of wrapping, so a huge swap figure cannot make the total with swap
// smaller than the physical total.
uint64_t saturatingAdd(uint64_t a, uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

int64_t asSigned(uint64_t bytes) {
    return static_cast<int64_t>(std::min<uint64_t>(bytes, INT64_MAX));
}

}  // namespace

std::array<int64_t, 5> memoryReport(const tavra::base::MemoryFigures& figures) {
    const uint64_t availableRaw = figures.physicalAvailable.value_or(0);
    const uint64_t total = figures.physicalTotal.value_or(availableRaw);
    // Clamping here keeps total - available from wrapping below zero.
    const uint64_t available = std::min(availableRaw, total);
    const uint64_t totalWithSwap = saturatingAdd(total, figures.swapTotal.value_or(0));
    const uint64_t availableWithSwap =
        std::min(saturatingAdd(available, figures.swapAvailable.value_or(0)), totalWithSwap);

    uint64_t load = 0;
    if (total != 0) {
        // The product is 128-bit because used * 100 can exceed 64 bits. For example, a total of 8
        // GiB with 2 GiB available gives 6 * 100 / 8 = 75.
        const unsigned __int128 used = total - available;
        load = static_cast<uint64_t>(used * 100 / total);
    }
    return {static_cast<int64_t>(std::min<uint64_t>(load, 100)), asSigned(total),
            asSigned(available), asSigned(totalWithSwap), asSigned(availableWithSwap)};
}
