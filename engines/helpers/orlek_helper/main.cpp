// orlek_helper: runs an Orlek engine library in a process of its own for
// TavraOrlekPlugin. Command lines (JSON objects) arrive on standard input;
// each non-empty line gets one reply line on the standard output the helper
// had at start. The engine's own output on standard output is sent to
// standard error, so it can never mix with the replies.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/write_all.h"
#include "orlek_helper/command_reader.h"
#include "orlek_helper/helper_limits.h"
#include "orlek_helper/helper_session.h"

namespace {

using namespace tavra::orlek_helper;

// Takes the reply channel away from descriptor 1 and points descriptor 1 at
// standard error (or, when that is closed, at /dev/null). The reply channel
// lands above the standard descriptors, so no later redirection can touch it.
int separateReplyChannel() {
    const int reply = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (reply < 0) return -1;
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (sink < 0 || dup2(sink, STDOUT_FILENO) < 0) return -1;
        close(sink);
    }
    return reply;
}

}  // namespace

int main() {
    const int reply = separateReplyChannel();
    if (reply < 0) return kExitNoReplyChannel;

    CommandReader reader(STDIN_FILENO, kLineLimit);
    HelperSession session;
    std::string line;
    for (;;) {
        if (reader.next(line) == CommandReader::Result::overlong) std::exit(kExitOverlongLine);
        if (line.empty()) return kExitDone;
        std::string text = session.handle(line).dump();
        text.push_back('\n');
        if (!tavra::base::writeAll(reply, text)) std::exit(kExitReplyFailed);
        if (session.finished()) return kExitDone;
    }
}
