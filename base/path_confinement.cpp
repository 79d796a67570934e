#include "base/path_confinement.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <deque>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The kernel's own bound on links met while resolving one path.
constexpr int kMaxLinkHops = 40;

// The names of a path after its root, in order, without empty ones (a
// trailing separator gives an empty last element).
std::vector<std::string> namesOf(const fs::path& path) {
    std::vector<std::string> names;
    for (const fs::path& part : path.relative_path()) {
        if (!part.empty()) names.push_back(part.string());
    }
    return names;
}

fs::path absoluteFromWorkingDirectory(const fs::path& path) {
    if (path.is_absolute()) return path;
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    if (ec) return {};
    return cwd / path;
}

// Walks the names of an absolute path from "/" on, splicing in the text of
// every link met.
std::optional<fs::path> walkFollowingLinks(const fs::path& absolute) {
    const std::vector<std::string> names = namesOf(absolute);
    std::deque<std::string> pending(names.begin(), names.end());
    fs::path resolved = "/";
    int hops = 0;
    while (!pending.empty()) {
        const std::string name = pending.front();
        pending.pop_front();
        if (name == ".") continue;
        if (name == "..") {
            resolved = resolved.parent_path();
            continue;
        }
        const fs::path candidate = resolved / name;
        struct stat st {};
        if (lstat(candidate.c_str(), &st) != 0) {
            if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;
            // Nothing exists from here on, so no link can follow: the rest is
            // joined by its text alone.
            fs::path rest = candidate;
            for (const std::string& more : pending)
                rest /= more;
            return rest.lexically_normal();
        }
        if (!S_ISLNK(st.st_mode)) {
            resolved = candidate;
            continue;
        }
        if (++hops > kMaxLinkHops) return std::nullopt;
        std::error_code ec;
        const fs::path target = fs::read_symlink(candidate, ec);
        if (ec) return std::nullopt;
        const std::vector<std::string> targetNames = namesOf(target);
        pending.insert(pending.begin(), targetNames.begin(), targetNames.end());
        if (target.is_absolute()) resolved = "/";
    }
    return resolved;
}

bool holdsZeroByte(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

}  // namespace

bool isSafeRelativePath(std::string_view path) {
    return !path.empty() && path.front() != '/' && path.find("..") == std::string_view::npos;
}

std::string resolveGhostPath(std::string_view ghostRoot, std::string_view path) {
    std::string p(path);
    for (char& c : p) {
        if (c == '\\') c = '/';
    }
    if (!path.empty() && path.front() == '\\') {
        const size_t firstKept = p.find_first_not_of('/');
        p.erase(0, firstKept == std::string::npos ? p.size() : firstKept);
    }
    if (!p.empty() && p.front() == '/') return p;
    if (ghostRoot.empty()) return p;
    return (fs::path(ghostRoot) / p).lexically_normal().string();
}

std::optional<fs::path> resolveLinks(const fs::path& path, LinkPolicy policy) {
    const fs::path absolute = absoluteFromWorkingDirectory(path);
    if (absolute.empty()) return std::nullopt;
    if (policy == LinkPolicy::FollowAll) return walkFollowingLinks(absolute);

    fs::path entry = absolute.lexically_normal();
    if (!entry.has_filename()) entry = entry.parent_path();  // "dir/" names dir
    const fs::path last = entry.filename();
    if (last.empty() || last == "." || last == "..") return std::nullopt;
    const std::optional<fs::path> folder = walkFollowingLinks(entry.parent_path());
    if (!folder) return std::nullopt;
    return *folder / last;
}

bool isWithinPath(const fs::path& outer, const fs::path& inner) {
    if (outer.root_path() != inner.root_path()) return false;
    const std::vector<std::string> outerNames = namesOf(outer);
    const std::vector<std::string> innerNames = namesOf(inner);
    if (outerNames.size() > innerNames.size()) return false;
    for (size_t i = 0; i < outerNames.size(); ++i) {
        if (outerNames[i] != innerNames[i]) return false;
    }
    // Lexically normal paths hold ".." only at the start of a relative path,
    // so one past the outer's names climbs out of it.
    return std::find(innerNames.begin() + static_cast<std::ptrdiff_t>(outerNames.size()),
                     innerNames.end(), "..") == innerNames.end();
}

std::optional<std::string> confineResolvedPath(std::string_view ghostRoot,
                                               std::string_view resolvedPath, LinkPolicy policy) {
    // A zero byte would cut the name short at the system call, so the call
    // would act on another file than the one checked.
    if (holdsZeroByte(resolvedPath) || holdsZeroByte(ghostRoot)) return std::nullopt;
    const std::optional<fs::path> root = resolveLinks(
        ghostRoot.empty() ? fs::path(".") : fs::path(ghostRoot), LinkPolicy::FollowAll);
    if (!root) return std::nullopt;
    const std::optional<fs::path> target = resolveLinks(fs::path(resolvedPath), policy);
    if (!target || !isWithinPath(*root, *target)) return std::nullopt;
    if (policy == LinkPolicy::KeepLast && namesOf(*target).size() <= namesOf(*root).size())
        return std::nullopt;
    return target->string();
}

std::optional<std::string> confineGhostPath(std::string_view ghostRoot, std::string_view path,
                                            LinkPolicy policy) {
    if (!isSafeRelativePath(path)) return std::nullopt;
    return confineResolvedPath(ghostRoot, resolveGhostPath(ghostRoot, path), policy);
}
