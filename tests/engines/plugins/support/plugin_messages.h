#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tavra::testing {

using HeaderLines = std::vector<std::pair<std::string, std::string>>;

// "<method> PLUGIN/2.0" with the header lines and the closing blank line.
std::string pluginMessage(const std::string& method, const HeaderLines& headers);

// The first line of a response, without its CR LF.
std::string statusLine(const std::string& response);

// The value of the first header line with exactly this name, or "".
std::string headerValue(const std::string& response, const std::string& name);

}  // namespace tavra::testing
