#pragma once

#include <cstddef>
#include <string>

namespace tavra::orlek_helper {

// Reads newline-ended command lines from a descriptor through a buffer of its
// own. Nothing else may read the descriptor: bytes after a line stay in the
// buffer for the next one.
class CommandReader {
public:
    enum class Result {
        line,      // `line` holds the next line (empty at the end of input)
        overlong,  // the line grew past the limit before its newline
    };

    CommandReader(int fd, std::size_t lineLimit) : fd_(fd), lineLimit_(lineLimit) {}
    CommandReader(const CommandReader&) = delete;
    CommandReader& operator=(const CommandReader&) = delete;

    // The bytes up to the next newline (which is dropped). The end of input,
    // or a read error, also ends a line; at that point an empty line comes
    // back. A line may hold up to the limit before its newline.
    Result next(std::string& line);

private:
    bool fill();

    static constexpr std::size_t kBufferSize = 65536;

    int fd_;
    std::size_t lineLimit_;
    char buffer_[kBufferSize];
    std::size_t start_ = 0;
    std::size_t end_ = 0;
};

}  // namespace tavra::orlek_helper
