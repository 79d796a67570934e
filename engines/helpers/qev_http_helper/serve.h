// One connection of the local web server: one request, one answer.
#pragma once

#include "qev_http_helper/stop_watch.h"

namespace tavra::qev {

// Reads one request from the connection and answers it from the served
// folder. Bad input is answered, never thrown; a peer that goes away, sends
// too slowly or is still sending when a stop is asked for gets no answer.
// An answer still being sent when `watch` sees a stop is cut off. The
// connection stays open for the caller to close.
void serve(int connection, int folder, int port, StopWatch& watch);

}  // namespace tavra::qev
