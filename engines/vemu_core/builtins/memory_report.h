// The five memory figures GETMEMINFO gives a dictionary, worked out from the
// machine's raw figures.
#pragma once

#include <array>
#include <cstdint>

#include "base/memory_info.h"

// In order: memory load in percent (0..100), total physical bytes, available
// physical bytes (never above the total), total bytes with swap, available
// bytes with swap (never above the total with swap). A missing total takes
// the available amount; any other missing figure counts as 0. Byte counts
// beyond the 64-bit signed range stop at its top.
std::array<int64_t, 5> memoryReport(const tavra::base::MemoryFigures& figures);
