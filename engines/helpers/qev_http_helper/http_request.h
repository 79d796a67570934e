// Checks of one received request head: the request line, the header lines
// and the Host and Origin headers.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tavra::qev {

// The outcome of the checks: status 0 when the request may go on to its
// path, else the status to answer with.
struct RequestHead {
    int status = 0;
    std::string target;
    bool headOnly = false;
};

// Splits header lines (up to the first empty line) into a map of lowercased
// name to trimmed value; false on a line without a colon or a repeated name.
bool parseHeaders(std::string_view lines, std::map<std::string, std::string>& headers);

// Checks the request head in `received`, which holds CR LF CR LF, for a
// server listening at `port`.
RequestHead checkRequest(std::string_view received, int port);

}  // namespace tavra::qev
