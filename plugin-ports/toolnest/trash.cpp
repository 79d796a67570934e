#include "toolnest/trash.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/unique_fd.h"
#include "toolnest/platform_services.h"

namespace toolnest {

namespace {

using tavra::base::UniqueFd;

constexpr int kOpenFolder = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Folders nested deeper than this are neither counted nor removed (their
// top-level item then counts as a failure), so that a hostile tree can
// exhaust neither the stack nor the descriptors.
constexpr int kMaxFolderDepth = 1024;

// Opens a folder's entry `name` below `parent` as a folder, never through a link.
UniqueFd open_folder_at(int parent, const char* name) {
    return UniqueFd(::openat(parent, name, kOpenFolder));
}

// The names in an open folder, "." and ".." left out. The descriptor stays
// with the caller.
std::vector<std::string> entries_of(int folder) {
    std::vector<std::string> names;
    const int copy = ::dup(folder);
    if (copy < 0) return names;
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) {
        ::close(copy);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

uint64_t allocated_bytes(const struct stat& info) {
    return static_cast<uint64_t>(info.st_blocks) * 512u;
}

void scan_folder(int folder, TrashScan& scan, int depth) {
    for (const std::string& name : entries_of(folder)) {
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        scan.bytes += allocated_bytes(info);
        if (!S_ISDIR(info.st_mode)) {
            ++scan.files;
            continue;
        }
        if (depth >= kMaxFolderDepth) continue;
        const UniqueFd inner = open_folder_at(folder, name.c_str());
        if (inner.valid()) scan_folder(inner.get(), scan, depth + 1);
    }
}

// Removes `name` below `parent` with everything inside it; false when
// anything of it stays.
bool remove_item(int parent, const char* name, int depth) {
    struct stat info {};
    if (::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (!S_ISDIR(info.st_mode)) return ::unlinkat(parent, name, 0) == 0;
    if (depth >= kMaxFolderDepth) return false;
    bool whole = true;
    {
        const UniqueFd inner = open_folder_at(parent, name);
        if (!inner.valid()) return false;
        for (const std::string& child : entries_of(inner.get()))
            whole = remove_item(inner.get(), child.c_str(), depth + 1) && whole;
    }
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0 && whole;
}

}  // namespace

TrashScan scan_user_trash(const std::string& trash) {
    TrashScan scan;
    if (trash.empty()) return scan;
    const UniqueFd folder(::open(trash.c_str(), kOpenFolder));
    if (folder.valid()) scan_folder(folder.get(), scan, 0);
    return scan;
}

size_t remove_trash_items(const std::string& trash) {
    const UniqueFd folder(::open(trash.c_str(), kOpenFolder));
    if (!folder.valid()) return 0;
    size_t failures = 0;
    for (const std::string& name : entries_of(folder.get()))
        if (!remove_item(folder.get(), name.c_str(), 0)) ++failures;
    return failures;
}

std::string user_trash_folder() {
    const std::string home = home_folder();
    if (home.empty()) return "";
    return home + (home.back() == '/' ? "" : "/") + ".Trash";
}

}  // namespace toolnest
