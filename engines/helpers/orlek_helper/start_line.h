#pragma once

#include <string>

namespace tavra::orlek_helper {

// Checks the start line of a PLUGIN request (everything before its first
// CR LF, the whole text when there is none) and gives the text the engine
// receives. The start line must be "GET" or "NOTIFY" with "PLUGIN/2.0" or
// "PLUGIN/2.0M"; the engine knows only "PLUGIN/2.0", so the "M" is taken
// out and every other byte passes unchanged. An "M" start line needs the
// CR LF after it. Raises "protocol" for anything else.
std::string engineRequest(std::string request);

}  // namespace tavra::orlek_helper
