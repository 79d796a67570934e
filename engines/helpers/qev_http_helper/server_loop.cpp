#include "qev_http_helper/server_loop.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "base/unique_fd.h"
#include "qev_http_helper/http_limits.h"
#include "qev_http_helper/serve.h"
#include "qev_http_helper/signal_files.h"
#include "qev_http_helper/stop_flag.h"

namespace tavra::qev {

namespace {

bool parentGone(pid_t parent) {
    return getppid() != parent || kill(parent, 0) != 0;
}

}  // namespace

void serveUntilStopped(const ServerSetup& setup) {
    while (!stopRequested()) {
        if (parentGone(setup.parent)) return;
        if (presenceOf(setup.shutdownSignal) == Presence::present) return;
        pollfd entry{setup.listener, POLLIN, 0};
        const int ready = ::poll(&entry, 1, kPollSliceMilliseconds);
        if (ready < 0 && errno != EINTR) return;
        if (ready <= 0) continue;
        const base::UniqueFd connection(accept4(setup.listener, nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection.valid()) continue;
        serve(connection.get(), setup.folder, setup.port);
    }
}

}  // namespace tavra::qev
