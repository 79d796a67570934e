// Reading a PLUGIN/2.0M request: its header lines, looked up by name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace toolnest {

// The value of the first header line named `name` (ASCII case-insensitive,
// the colon right after the name), trimmed of blanks and tabs at both ends.
// Lines are separated by CR LF, starting with the request's first line; the
// search ends at the first empty line and after the first line that is not
// ended by CR LF.
std::optional<std::string> header_value(std::string_view request, std::string_view name);

// The ID header.
std::optional<std::string> request_id(std::string_view request);

bool equals_ascii_case_insensitive(std::string_view a, std::string_view b);

}  // namespace toolnest
