/*
 * Accepts and serves one connection at a time until the StopWatch reports a stop. The listener is
 * polled in slices so that a stop is checked between waits; a failed poll that is not an
 * interruption ends the loop.
 */
#include "qev_http_helper/server_loop.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "base/unique_fd.h"
#include "qev_http_helper/http_limits.h"
#include "qev_http_helper/serve.h"
#include "qev_http_helper/stop_watch.h"

namespace tavra::qev {

void serveUntilStopped(const ServerSetup& setup) {
    StopWatch watch(setup.parent, setup.shutdownSignal);
    while (!watch.stopNow()) {
        pollfd entry{setup.listener, POLLIN, 0};
        const int ready = ::poll(&entry, 1, kPollSliceMilliseconds);
        if (ready < 0 && errno != EINTR) return;
        if (ready <= 0) continue;
        const base::UniqueFd connection(accept4(setup.listener, nullptr, nullptr, SOCK_CLOEXEC));
        // A failed accept, such as a peer gone since the poll, is skipped.
        if (!connection.valid()) continue;
        serve(connection.get(), setup.folder, setup.port, watch);
    }
}

}  // namespace tavra::qev
