// The plug-in's Resources folder and the bounded reading of its small files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace tavra::zuril {

// Contents/Resources of the bundle: the parent of the folder holding the
// plug-in's library, joined with "Resources". Found from the library's path
// when it was loaded; nothing when the loader could not tell that path.
const std::optional<std::filesystem::path>& resourcesFolder();

// The bytes of a small regular file.
struct SmallFile {
    enum class Status { kUnreadable, kTooLong, kRead };
    Status status = Status::kUnreadable;
    std::string bytes;  // only for kRead
};

// Reads at most `limit` bytes; a longer file is kTooLong. A file that does not
// open, is not a regular file (a folder, a FIFO, a device) or fails to read is
// kUnreadable.
SmallFile readSmallFile(const std::filesystem::path& file, std::size_t limit);

}  // namespace tavra::zuril
