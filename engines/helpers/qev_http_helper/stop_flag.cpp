#include "qev_http_helper/stop_flag.h"

#include <signal.h>

namespace tavra::qev {

namespace {

volatile sig_atomic_t stopping = 0;

void stopSignal(int) {
    stopping = 1;
}

}  // namespace

void installStopHandlers() {
    struct sigaction stop {};
    stop.sa_handler = stopSignal;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = 0;  // no SA_RESTART: a blocked call must come back
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

bool stopRequested() {
    return stopping != 0;
}

}  // namespace tavra::qev
