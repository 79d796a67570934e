// The form in which texts from the bridge and the template enter a script:
// on one line, with no NUL, in UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tavra::zuril {

// With `doubleBackslashes` every backslash first becomes two; then every CR,
// LF and NUL becomes one blank each. A text that is not UTF-8 gives "".
std::string safe(std::string_view text, bool doubleBackslashes);

}  // namespace tavra::zuril
