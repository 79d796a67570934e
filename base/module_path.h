#pragma once

#include <string>

namespace tavra::base {

// Absolute path of the loaded file (program or shared library) that holds the
// given address, or an empty text when the dynamic loader cannot tell. A
// relative name is made absolute against the current folder at the moment of
// the call, so callers take it while the library is being loaded, before the
// host has had a chance to change its folder.
std::string absoluteModulePath(const void* address);

}  // namespace tavra::base
