// From a request target to an open file inside the served folder.
#pragma once

#include <string>
#include <string_view>

namespace tavra::qev {

// Percent-decodes the path of a target (the query dropped). False when the
// target does not begin with "/", holds a malformed escape, or decodes to a
// control byte or a backslash.
bool decodePath(std::string_view target, std::string& out);

// Opens the decoded path below the folder, one component at a time relative
// to its parent, following no symbolic link; empty, "." and ".." components
// are refused. The descriptor of the last component, or -1. The folder's
// own descriptor is left open.
int openFile(int folder, std::string_view path);

// The content type for the path's extension.
std::string_view mime(std::string_view path);

}  // namespace tavra::qev
