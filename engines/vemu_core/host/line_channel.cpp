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
        const size_t newline = buffer_.find('\n', start_ + scanned_);
        if (newline != std::string::npos) {
            std::string line = buffer_.substr(start_, newline - start_);
            start_ = newline + 1;
            scanned_ = 0;
            return line;
        }
        scanned_ = buffer_.size() - start_;
        if (ended_) break;
        // Consumed lines are dropped before the buffer grows, so a burst of
        // short lines costs one move per read, not one per line.
        buffer_.erase(0, start_);
        start_ = 0;
        // Nothing waits in the diagnostics while the engine waits for its parent.
        flushDiagnostics();
        char chunk[kReadChunk];
        const ssize_t n = ::read(input_, chunk, sizeof chunk);
        if (n > 0) {
            buffer_.append(chunk, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            ended_ = true;
        }
    }
    if (start_ >= buffer_.size()) return std::nullopt;
    std::string last = buffer_.substr(start_);
    buffer_.clear();
    start_ = 0;
    scanned_ = 0;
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
