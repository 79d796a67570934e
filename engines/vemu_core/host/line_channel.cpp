#include "host/line_channel.h"

#include <unistd.h>

#include <cerrno>

#include "base/diagnostic_log.h"
#include "base/write_all.h"

namespace {
constexpr size_t kReadChunk = 65536;
}

std::optional<std::string> LineChannel::readLine() {
    while (true) {
        if (std::optional<std::string> line = lines_.takeLine()) return line;
        if (ended_) break;
        // Nothing waits in the diagnostics while the engine waits for its parent.
        flushDiagnostics();
        char chunk[kReadChunk];
        const ssize_t n = ::read(input_, chunk, sizeof chunk);
        if (n > 0) {
            lines_.append(std::string_view(chunk, static_cast<size_t>(n)));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            ended_ = true;
        }
    }
    if (lines_.pending().empty()) return std::nullopt;
    std::string last(lines_.pending());
    lines_.clear();
    return last;
}

void LineChannel::writeLine(std::string_view text) {
    // Whatever the command logged reaches standard error before the parent
    // sees the line, whether a reply or a host operation.
    flushDiagnostics();
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text).push_back('\n');
    // A failed write has no one to be reported to: the reader is gone.
    tavra::base::writeAll(output_, line);
}
