// Bytes read from a descriptor, cut into lines ended by "\n". Each byte is
// searched for the line end once, however many reads a long line takes, and
// the lines already taken are dropped at most once per read, so reading and
// taking cost time in proportion to the bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavra::base {

class LineBuffer {
public:
    // The next whole line without its "\n", or nothing until one has come.
    std::optional<std::string> takeLine() {
        const std::size_t end = bytes_.find('\n', start_ + searched_);
        if (end == std::string::npos) {
            searched_ = bytes_.size() - start_;
            return std::nullopt;
        }
        std::string line = bytes_.substr(start_, end - start_);
        start_ = end + 1;
        searched_ = 0;
        return line;
    }

    // Adds bytes read; the lines taken before are dropped first.
    void append(std::string_view bytes) {
        if (start_ > 0) {
            bytes_.erase(0, start_);
            start_ = 0;
        }
        bytes_.append(bytes);
    }

    // The bytes that were read and not yet taken.
    std::string_view pending() const { return std::string_view(bytes_).substr(start_); }

    void clear() {
        bytes_.clear();
        start_ = 0;
        searched_ = 0;
    }

private:
    std::string bytes_;
    std::size_t start_ = 0;     // where the bytes not yet taken begin
    std::size_t searched_ = 0;  // bytes after start_ known to hold no "\n"
};

}  // namespace tavra::base
