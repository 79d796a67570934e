// The port named by a ghost's qev_config.txt.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tavra::qev {

// Removes spaces, tabs and carriage returns from both ends.
std::string_view trim(std::string_view text);

// For one trimmed line: nothing when it is not a port line
// ("localhost_number," then optional white space, decimal digits and
// optional white space), else the port it sets: its number when that is a
// usable port, else the default port.
std::optional<int> portFromLine(std::string_view line);

// The port that the configuration file sets: its last port line decides; the
// default port when the file is no regular file, cannot be opened or has no
// port line.
int readPort(const std::filesystem::path& configFile);

}  // namespace tavra::qev
