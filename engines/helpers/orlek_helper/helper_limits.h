#pragma once

#include <cstddef>

namespace tavra::orlek_helper {

// Longest command line before its newline; a longer one ends the helper.
inline constexpr std::size_t kLineLimit = 25'165'824;

// Longest engine answer that is relayed.
inline constexpr std::size_t kAnswerLimit = 8'388'608;

// Exit statuses.
inline constexpr int kExitDone = 0;
inline constexpr int kExitNoReplyChannel = 1;
inline constexpr int kExitOverlongLine = 2;
inline constexpr int kExitReplyFailed = 3;

}  // namespace tavra::orlek_helper
