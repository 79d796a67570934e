#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

std::optional<RegularFileReader> RegularFileReader::open(const std::string& path) {
    if (path.find('\0') != std::string::npos) return std::nullopt;
    // Non-blocking, so that opening a FIFO returns at once and is refused below.
    tavra::base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) return std::nullopt;
    struct stat st {};
    if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return std::nullopt;
    return RegularFileReader(std::move(fd), static_cast<uint64_t>(st.st_size),
                             static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino));
}

std::optional<std::string_view> RegularFileReader::readChunk(size_t limit) {
    buffer_.resize(limit);
    for (;;) {
        const ssize_t n = read(fd_.get(), buffer_.data(), buffer_.size());
        if (n >= 0) return std::string_view(buffer_.data(), static_cast<size_t>(n));
        if (errno != EINTR) return std::nullopt;
    }
}

std::optional<std::string> RegularFileReader::readAll() {
    // Read straight into the result, sized from the length the file had when
    // it was opened (one byte more, so the end shows without growing); a
    // file that grows meanwhile is still read to its end.
    constexpr size_t kMinimumRoom = 4096;
    std::string all(std::max<uint64_t>(size_ + 1, kMinimumRoom), '\0');
    size_t used = 0;
    for (;;) {
        if (used == all.size()) all.resize(all.size() * 2);
        const ssize_t n = read(fd_.get(), all.data() + used, all.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    all.resize(used);
    return all;
}
