// The script reported for an instance that started a new file: a template
// section chosen by the file's kind, with the title and format put in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "zuril_plugin/bridge_snapshot.h"

namespace tavra::zuril {

inline constexpr std::size_t kMaxScriptBytes = 65'536;

// Used when the template has no usable section: every backslash in it is a
// backslash character.
inline constexpr std::string_view kBuiltInScript = "\\0\\s[0]$title\\n\\e";

// The text after the last dot of the path's last component ("" without one).
std::string fileExtension(std::string_view path);

// $title and $format replaced in one pass from the left; inserted text is not
// scanned again. "" once the result would pass kMaxScriptBytes.
std::string substitute(std::string_view scriptTemplate, std::string_view title,
                       std::string_view format);

// The script for `instance` from the template text (nothing for no template:
// the built-in text serves). "" when the result is too long.
std::string buildScript(const PlayerInstance& instance,
                        const std::optional<std::u32string>& templateText);

}  // namespace tavra::zuril
