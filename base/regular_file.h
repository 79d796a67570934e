// Reading the bytes of a regular file, and only of one: a device, a FIFO or a
// folder is refused when opened, so no built-in can be made to read
// forever (a link to /dev/zero) or to block (a FIFO without a writer).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/unique_fd.h"

class RegularFileReader {
public:
    // Nothing when the path does not open for reading or, once open, is not
    // a regular file. Links are followed.
    static std::optional<RegularFileReader> open(const std::string& path);

    RegularFileReader(RegularFileReader&& other) noexcept = default;
    RegularFileReader& operator=(RegularFileReader&&) = delete;
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;

    // The size when the file was opened.
    uint64_t size() const { return size_; }
    // The file's identity (device and inode), to tell two names of one file.
    uint64_t device() const { return device_; }
    uint64_t inode() const { return inode_; }

    // The next bytes, at most `limit`; empty at the end of the file. Nothing
    // when reading fails.
    std::optional<std::string_view> readChunk(size_t limit);

    // Every byte to the end, or nothing when reading fails.
    std::optional<std::string> readAll();

private:
    RegularFileReader(tavra::base::UniqueFd fd, uint64_t size, uint64_t device, uint64_t inode)
        : fd_(std::move(fd)), size_(size), device_(device), inode_(inode) {}

    tavra::base::UniqueFd fd_;
    uint64_t size_ = 0;
    uint64_t device_ = 0;
    uint64_t inode_ = 0;
    std::string buffer_;
};

// Streams a file through `consume` in chunks. False when the file is not a
// regular file, does not open, or a read fails.
template <typename Consume>
bool forEachChunk(const std::string& path, Consume&& consume) {
    std::optional<RegularFileReader> reader = RegularFileReader::open(path);
    if (!reader) return false;
    for (;;) {
        const std::optional<std::string_view> chunk = reader->readChunk(1 << 16);
        if (!chunk) return false;
        if (chunk->empty()) return true;
        if (!consume(*chunk)) return false;
    }
}
