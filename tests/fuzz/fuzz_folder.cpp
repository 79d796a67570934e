/*
 * Gives each fuzz program its own folder with a unique name, made by mkdtemp under the system's
 * temporary folder. The folder's canonical path is kept. reset empties the folder and rewrites the
 * fixture files, and the destructor removes the folder with all it holds. Filesystem errors during
 * removal are ignored.
 */
#include "fuzz_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fuzz_support {

namespace fs = std::filesystem;

FuzzFolder::FuzzFolder(std::string_view prefix) {
    // mkdtemp replaces the trailing "XXXXXX" in place, so the pattern must be a writable buffer
    // that ends in it.
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + ".XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    // Resolves links in the temporary path, so path() gives the folder's real location.
    path_ = fs::canonical(pattern).string();
}

FuzzFolder::~FuzzFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

// Const because only files on disk change; path_ stays the same.
void FuzzFolder::reset(const FixtureFiles& files) const {
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(path_, ignored))
        fs::remove_all(entry.path(), ignored);
    for (const auto& [relative, bytes] : files) {
        const fs::path file = fs::path(path_) / relative;
        fs::create_directories(file.parent_path());
        // Written in binary, so the bytes reach disk unchanged. A later entry with the same path
        // overwrites an earlier one.
        std::ofstream(file, std::ios::binary) << bytes;
    }
}

}  // namespace fuzz_support
