// Writing a whole byte string to a descriptor that blocks: partial writes go
// on with the rest, and a write interrupted by a signal is tried again.
#pragma once

#include <string_view>

namespace tavra::base {

// True when every byte went out. False at the first write that fails (errno
// tells why) or writes nothing; the bytes before it may have gone out.
bool writeAll(int fd, std::string_view bytes);

}  // namespace tavra::base
