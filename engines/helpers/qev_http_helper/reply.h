// Writing one answer to a connection.
#pragma once

#include <string>
#include <string_view>

#include "qev_http_helper/stop_watch.h"

namespace tavra::qev {

// The status line and header lines of an answer with a body of the given
// length, ending with the blank line.
std::string replyHeader(int status, std::size_t bodyLength, std::string_view contentType);

// Sends the bytes; false when the peer went away, took nothing for the
// stall limit, or `watch` saw a stop before all of them went out.
bool sendAll(int connection, std::string_view bytes, StopWatch& watch);

// Writes one complete answer: the header, then the body unless only the
// head was asked for. A failed send ends the answer silently.
void reply(int connection, int status, std::string_view body, bool headOnly,
           std::string_view contentType, StopWatch& watch);

// An answer without a body, for every status other than 200.
void replyEmpty(int connection, int status, StopWatch& watch);

}  // namespace tavra::qev
