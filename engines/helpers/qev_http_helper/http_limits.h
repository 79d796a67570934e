// The fixed limits of the local web server: sizes, time slices and the
// port rules.
#pragma once

#include <chrono>
#include <cstddef>

namespace tavra::qev {

// A request must be complete within this time after its connection is taken.
constexpr auto kRequestDeadline = std::chrono::seconds(2);
// An answer ends when the peer takes nothing for this long.
constexpr auto kSendStallLimit = std::chrono::seconds(2);
// Every wait is cut into slices of this length, so that a stop is noticed.
constexpr int kPollSliceMilliseconds = 100;

constexpr std::size_t kHeaderLimit = 16384;
constexpr std::size_t kReceiveChunk = 2048;
constexpr std::size_t kFileLimit = 33554432;
constexpr std::size_t kFileChunk = 32768;

constexpr int kDefaultPort = 8000;
constexpr long long kLowestPort = 1024;
constexpr long long kHighestPort = 65535;
// Ports that the host application keeps for itself.
constexpr long long kReservedPorts[] = {9801, 9821};

constexpr int kListenBacklog = 8;

}  // namespace tavra::qev
