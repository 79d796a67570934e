// The process-wide stop request, set by SIGTERM and SIGINT.
#pragma once

namespace tavra::qev {

// Installs the stop handlers for SIGTERM and SIGINT and ignores SIGPIPE.
// The handlers interrupt blocking calls rather than restarting them, so a
// wait in progress returns and the flag is read at once.
void installStopHandlers();

bool stopRequested();

}  // namespace tavra::qev
