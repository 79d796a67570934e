// The printf-style engine behind STRFORM and SPRINTF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/value.h"

// Formats `format` with the values of `args` from index `first` on. Each
// conversion of d i o u x X c e E f F g G s takes the next value (0, 0.0 or
// "" once they run out); any other conversion character is copied with its
// directive and takes nothing. Flags, width and precision are passed to
// the C library as written; there is no "*" and no length modifier.
std::string formatPrintf(std::string_view format, const std::vector<Value>& args, size_t first);
