#pragma once

#include <string>
#include <string_view>

namespace tavra::vemu_adapter {

// The value of the first header line named `name` (ASCII case ignored) of a
// CRLF text, without its leading blanks and tabs; empty when there is none.
// Only complete header lines before the blank line that ends them count.
std::string header(std::string_view text, std::string_view name);

// The charset name as the converter is asked for it: lower case, with the
// Shift_JIS spellings folded to CP932 and an empty name taken as utf-8.
std::string normalizeCharsetName(std::string_view name);

// `text` converted from charset `from` to charset `to`. Equal names (after
// folding) return the text unchanged without looking at its bytes. Raises
// "unsupported charset" or "charset conversion failed".
std::string codec(std::string_view text, std::string_view from, std::string_view to);

}  // namespace tavra::vemu_adapter
