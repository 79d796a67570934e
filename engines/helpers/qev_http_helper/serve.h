// One connection of the local web server: one request, one answer.
#pragma once

namespace tavra::qev {

// Reads one request from the connection and answers it from the served
// folder. Bad input is answered, never thrown; a peer that goes away, sends
// too slowly or is still sending when a stop is asked for gets no answer.
// The connection stays open for the caller to close.
void serve(int connection, int folder, int port);

}  // namespace tavra::qev
