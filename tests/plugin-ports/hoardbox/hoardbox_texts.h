// PLUGIN/2.0M requests for Hoardbox built from an ID and headers, the
// answers it is expected to give written out whole, and store files in the
// form it writes.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavra::testing {

using Headers = std::vector<std::pair<std::string, std::string>>;

// "GET PLUGIN/2.0M", Charset, the ID and the headers, and the empty line.
std::string hoardboxRequest(std::string_view id, const Headers& headers = {});

// An answer as the plug-in writes it: status line, Charset, headers, empty line.
std::string hoardboxAnswer(int status, const Headers& headers = {});

// Reference headers numbered from `first` for the texts given.
Headers references(int first, const std::vector<std::string>& texts);

// Concatenation of header lists.
Headers operator+(Headers a, const Headers& b);

// The store file in the form the plug-in writes: "HBD2" and one hexadecimal
// record line per payload, each ended by LF.
std::string hbd2File(const std::vector<std::string>& payloads);

}  // namespace tavra::testing
