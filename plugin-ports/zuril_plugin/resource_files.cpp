#include "zuril_plugin/resource_files.h"

#include "base/module_path.h"
#include "base/regular_file.h"

namespace tavra::zuril {

namespace {

std::optional<std::filesystem::path> findResourcesFolder() {
    const std::string library =
        tavra::base::absoluteModulePath(reinterpret_cast<const void*>(&resourcesFolder));
    if (library.empty()) return std::nullopt;
    return std::filesystem::path(library).parent_path().parent_path() / "Resources";
}

// Taken while the library is being loaded, before the host can change its
// current folder under a relative library path.
const std::optional<std::filesystem::path> kResourcesFolder = findResourcesFolder();

}  // namespace

const std::optional<std::filesystem::path>& resourcesFolder() {
    return kResourcesFolder;
}

SmallFile readSmallFile(const std::filesystem::path& file, std::size_t limit) {
    std::optional<RegularFileReader> reader = RegularFileReader::open(file.string());
    if (!reader) return {};
    SmallFile result;
    for (;;) {
        // One byte past the limit is enough to tell a file that is too long.
        const std::optional<std::string_view> chunk =
            reader->readChunk(limit + 1 - result.bytes.size());
        if (!chunk) return {};
        if (chunk->empty()) break;
        result.bytes.append(*chunk);
        if (result.bytes.size() > limit) return {SmallFile::Status::kTooLong, {}};
    }
    result.status = SmallFile::Status::kRead;
    return result;
}

}  // namespace tavra::zuril
