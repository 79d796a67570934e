// The script template sstp_sample.txt: sections opened by "#name" lines,
// each holding the first "Script:" line that follows.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tavra::zuril {

inline constexpr std::size_t kMaxTemplateBytes = 65'536;

// Section name to its script (UTF-8, through `safe`).
using ScriptTemplate = std::map<std::string, std::string>;

// The template's text: payload/sstp_sample.txt in `resources` when that
// exists, else sstp_sample.txt there; read anew at every call. Nothing when
// there is no Resources folder, the file cannot be read or is longer than
// kMaxTemplateBytes, or its bytes are neither UTF-8 nor code page 932.
std::optional<std::u32string> readTemplateText(const std::optional<std::filesystem::path>& resources);

// The template's bytes as text: UTF-8 (a leading byte-order mark dropped),
// else code page 932; nothing when both fail.
std::optional<std::u32string> decodeTemplateBytes(std::string_view bytes);

// Cuts the text into lines at every line-break character. A line beginning
// with "#" opens the section named by the rest of the line up to the first
// ",", trimmed; a line beginning with "Script:" gives the open section its
// script (the rest, trimmed) unless it has one already. Lines before the
// first section belong to the section named "".
ScriptTemplate parseScriptTemplate(std::u32string_view text);

}  // namespace tavra::zuril
