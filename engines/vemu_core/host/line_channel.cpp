#include "line_channel.h"

#include <unistd.h>

#include <cerrno>

namespace {
constexpr size_t kReadChunk = 65536;
}

std::optional<std::string> LineChannel::readLine() {
    while (true) {
        const size_t newline = buffer_.find('\n', scanned_);
        if (newline != std::string::npos) {
            std::string line = buffer_.substr(0, newline);
            buffer_.erase(0, newline + 1);
            scanned_ = 0;
            return line;
        }
        scanned_ = buffer_.size();
        if (ended_) break;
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
    if (buffer_.empty()) return std::nullopt;
    std::string last = std::move(buffer_);
    buffer_.clear();
    scanned_ = 0;
    return last;
}

void LineChannel::writeLine(std::string_view text) {
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text).push_back('\n');
    size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(output_, line.data() + written, line.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        written += static_cast<size_t>(n);
    }
}
