/*
 * Splits a descriptor's bytes into lines. next scans the buffered bytes for a newline and appends
 * them to the caller's string. It calls fill only once start_ has caught up with end_.
 */
#include "orlek_helper/command_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavra::orlek_helper {

bool CommandReader::fill() {
    for (;;) {
        const ssize_t result = read(fd_, buffer_, kBufferSize);
        if (result > 0) {
            start_ = 0;
            end_ = static_cast<std::size_t>(result);
            return true;
        }
        // An interrupted read is retried. End of input (0) or any other error makes fill report
        // false.
        if (result < 0 && errno == EINTR) continue;
        return false;
    }
}

CommandReader::Result CommandReader::next(std::string& line) {
    line.clear();
    for (;;) {
        if (start_ == end_ && !fill()) return Result::line;
        const char* begin = buffer_ + start_;
        const std::size_t available = end_ - start_;
        const char* newline = static_cast<const char*>(std::memchr(begin, '\n', available));
        const std::size_t taken =
            newline != nullptr ? static_cast<std::size_t>(newline - begin) : available;
        // line.size() never exceeds lineLimit_, so the subtraction cannot wrap. With a limit of 10
        // and 7 bytes held, a chunk of 4 is refused and a chunk of 3 is taken.
        if (taken > lineLimit_ - line.size()) return Result::overlong;
        line.append(begin, taken);
        start_ += taken;
        if (newline != nullptr) {
            ++start_;
            return Result::line;
        }
    }
}

}  // namespace tavra::orlek_helper
