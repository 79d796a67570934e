/*
 * Carries out file operations on script paths under a ghost root. Each public function first
 * passes its path or paths through the confinement helpers; a refused path fails the call before
 * anything on disk is touched. The work itself uses POSIX calls or std::filesystem with error
 * codes on the physical path that comes back. Copy and move share confineEndpoints, which resolves
 * both paths and, through destinationPath, turns a target that is an existing folder into a child
 * named after the source. Content operations confine with LinkPolicy::FollowAll, while move,
 * delete, rename and folder removal use KeepLast; no state is kept between calls.
 */
#include "builtins/file_operations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "base/atomic_file.h"
#include "base/digest.h"
#include "base/path_confinement.h"
#include "base/regular_file.h"

namespace fs = std::filesystem;

namespace {

// Bytes asked of the reader per copy step: 1 << 16 = 65536.
constexpr size_t kCopyChunk = 1 << 16;

// stat follows a final link and lstat reports the link itself; any failure becomes nullopt, so a
// missing path and an unreadable one look the same.
std::optional<struct stat> statOf(const std::string& path, bool followLinks) {
    struct stat st {};
    const int rc = followLinks ? stat(path.c_str(), &st) : lstat(path.c_str(), &st);
    if (rc != 0) return std::nullopt;
    return st;
}

// A refused path (nullopt) counts as not a folder, so destinationPath then keeps the target
// unchanged.
bool isFolder(const std::optional<std::string>& physical) {
    if (!physical) return false;
    const std::optional<struct stat> st = statOf(*physical, true);
    return st && S_ISDIR(st->st_mode);
}

// Where a copy or move of `source` to `target` lands: inside the target when
// it is an existing folder, under the source's own name; otherwise the
// target itself. Both arguments are resolved paths.
std::string destinationPath(std::string_view ghostRoot, const std::string& resolvedSource,
                            const std::string& resolvedTarget) {
    // The folder test confines its own copy of the target; the unconfined resolved target is
    // returned and confined later by confineEndpoints. For example, source "a/x.txt" and target
    // "b", where b is a folder, give the resolved form of "b/x.txt".
    if (!isFolder(confineResolvedPath(ghostRoot, resolvedTarget, LinkPolicy::FollowAll)))
        return resolvedTarget;
    return (fs::path(resolvedTarget) / fs::path(resolvedSource).filename()).string();
}

// The confined physical source and destination of a copy or a move.
struct Endpoints {
    std::string source;
    std::string destination;
};

// Both raw paths must pass isSafeRelativePath before resolution. The destination is redirected
// before confinement, so the path that is confined with the caller's policy is the final one. If
// either side is refused, the result is nullopt.
std::optional<Endpoints> confineEndpoints(std::string_view ghostRoot, std::string_view source,
                                          std::string_view target, LinkPolicy policy) {
    if (!isSafeRelativePath(source) || !isSafeRelativePath(target)) return std::nullopt;
    const std::string resolvedSource = resolveGhostPath(ghostRoot, source);
    const std::string resolvedDestination =
        destinationPath(ghostRoot, resolvedSource, resolveGhostPath(ghostRoot, target));
    std::optional<std::string> from = confineResolvedPath(ghostRoot, resolvedSource, policy);
    std::optional<std::string> to = confineResolvedPath(ghostRoot, resolvedDestination, policy);
    if (!from || !to) return std::nullopt;
    return Endpoints{std::move(*from), std::move(*to)};
}

// ".profile" is hidden and "a.txt" is not; "." and ".." are excluded even though they start with a
// dot.
bool isHiddenName(const fs::path& name) {
    const std::string text = name.string();
    return !text.empty() && text.front() == '.' && text != "." && text != "..";
}

// A directory entry counts as a listed file when it is a regular file, or a
// link that leads to a regular file without leaving the root.
bool isListedFile(std::string_view ghostRoot, const fs::path& entry) {
    // lstat comes first so a link is judged by itself; folders, sockets and other kinds fail at
    // the S_ISLNK test.
    const std::optional<struct stat> own = statOf(entry.string(), false);
    if (!own) return false;
    if (S_ISREG(own->st_mode)) return true;
    if (!S_ISLNK(own->st_mode)) return false;
    // The link's target must itself confine under the root before its kind is checked with a
    // following stat.
    const std::optional<std::string> target =
        confineResolvedPath(ghostRoot, entry.string(), LinkPolicy::FollowAll);
    if (!target) return false;
    const std::optional<struct stat> st = statOf(*target, true);
    return st && S_ISREG(st->st_mode);
}

}  // namespace

// A refused path returns false without writing; replacing the file in place is left to
// writeFileAtomically.
bool writeWholeFile(std::string_view ghostRoot, std::string_view path, std::string_view bytes) {
    const std::optional<std::string> target =
        confineGhostPath(ghostRoot, path, LinkPolicy::FollowAll);
    return target && writeFileAtomically(*target, bytes);
}

// The size comes from an opened RegularFileReader, so a path that the reader refuses to open gives
// nothing.
std::optional<uint64_t> fileSize(std::string_view ghostRoot, std::string_view path) {
    const std::optional<std::string> target =
        confineGhostPath(ghostRoot, path, LinkPolicy::FollowAll);
    if (!target) return std::nullopt;
    const std::optional<RegularFileReader> reader = RegularFileReader::open(*target);
    if (!reader) return std::nullopt;
    return reader->size();
}

std::vector<std::string> listFiles(std::string_view ghostRoot, std::string_view folder,
                                   std::string_view pattern,
                                   const std::function<bool()>& mayContinue) {
    std::vector<std::string> names;
    // Rejects an empty folder and any ".." substring, even inside a name such as "a..b"; this
    // check differs from the isSafeRelativePath gate that other operations use.
    if (folder.empty() || folder.find("..") != std::string_view::npos) return names;
    const std::optional<std::string> physical =
        confineResolvedPath(ghostRoot, resolveGhostPath(ghostRoot, folder), LinkPolicy::FollowAll);
    if (!physical) return names;

    // Every '*' is dropped wherever it sits: "*.txt" becomes ".txt" and "a*b" becomes "ab". An
    // empty pattern leaves an empty filter, which find matches at position 0 in every name.
    std::string filter;
    for (char c : pattern) {
        if (c != '*') filter.push_back(c);
    }
    // The error_code forms keep the listing from throwing; a folder that cannot be opened sets ec,
    // so the loop never runs and the result is empty.
    std::error_code ec;
    fs::directory_iterator it(*physical, ec);
    // The first entry is always examined. mayContinue is asked only before each later entry, and a
    // failed increment also ends the loop with the names gathered so far.
    for (bool first = true; !ec && it != fs::directory_iterator();
         it.increment(ec), first = false) {
        if (!first && mayContinue && !mayContinue()) break;
        const std::string name = it->path().filename().string();
        if (name.find(filter) != std::string::npos && isListedFile(ghostRoot, it->path()))
            names.push_back(name);
    }
    return names;
}

bool copyFile(std::string_view ghostRoot, std::string_view source, std::string_view target) {
    const std::optional<Endpoints> ends =
        confineEndpoints(ghostRoot, source, target, LinkPolicy::FollowAll);
    if (!ends) return false;
    std::optional<RegularFileReader> reader = RegularFileReader::open(ends->source);
    if (!reader) return false;
    // An existing destination that is still a folder fails, for example when folder/name is itself
    // a folder. A destination with the same device and inode as the open source also fails, which
    // stops a file from being copied onto itself through another name or link.
    if (const std::optional<struct stat> existing = statOf(ends->destination, true)) {
        if (S_ISDIR(existing->st_mode)) return false;
        if (static_cast<uint64_t>(existing->st_dev) == reader->device() &&
            static_cast<uint64_t>(existing->st_ino) == reader->inode())
            return false;
    }
    // Each early return below skips commit, so a failed read or write never reaches the
    // destination.
    std::optional<AtomicFileWriter> writer = AtomicFileWriter::create(ends->destination);
    if (!writer) return false;
    for (;;) {
        const std::optional<std::string_view> chunk = reader->readChunk(kCopyChunk);
        if (!chunk) return false;
        // An empty chunk marks the end of the source.
        if (chunk->empty()) break;
        if (!writer->write(*chunk)) return false;
    }
    return writer->commit();
}

// KeepLast lets a link at the source be moved as a link.
bool moveFile(std::string_view ghostRoot, std::string_view source, std::string_view target) {
    const std::optional<Endpoints> ends =
        confineEndpoints(ghostRoot, source, target, LinkPolicy::KeepLast);
    if (!ends) return false;
    // Anything at the destination, a dangling link too, stops the move; so
    // does a destination that cannot be examined.
    struct stat st {};
    if (lstat(ends->destination.c_str(), &st) == 0 || errno != ENOENT) return false;
    // std::rename only renames, so a move between file systems fails instead of copying.
    return std::rename(ends->source.c_str(), ends->destination.c_str()) == 0;
}

// With KeepLast, a link is removed itself; std::remove also accepts an empty folder.
bool deleteFile(std::string_view ghostRoot, std::string_view path) {
    const std::optional<std::string> target =
        confineGhostPath(ghostRoot, path, LinkPolicy::KeepLast);
    return target && std::remove(target->c_str()) == 0;
}

// Both names are confined before either is used; if one is refused, nothing is renamed.
bool renameFile(std::string_view ghostRoot, std::string_view from, std::string_view to) {
    const std::optional<std::string> oldPath =
        confineGhostPath(ghostRoot, from, LinkPolicy::KeepLast);
    const std::optional<std::string> newPath =
        confineGhostPath(ghostRoot, to, LinkPolicy::KeepLast);
    return oldPath && newPath && std::rename(oldPath->c_str(), newPath->c_str()) == 0;
}

// create_directories reports no creation for a folder that already exists, so success is judged by
// is_directory afterwards. An existing folder gives true; an existing regular file gives false.
bool makeDirectory(std::string_view ghostRoot, std::string_view path) {
    const std::optional<std::string> target =
        confineGhostPath(ghostRoot, path, LinkPolicy::FollowAll);
    if (!target) return false;
    std::error_code ec;
    fs::create_directories(*target, ec);
    return !ec && fs::is_directory(*target, ec);
}

// fs::remove answers false when nothing existed and sets ec for a non-empty folder; both cases
// fail.
bool removeDirectory(std::string_view ghostRoot, std::string_view path) {
    const std::optional<std::string> target =
        confineGhostPath(ghostRoot, path, LinkPolicy::KeepLast);
    if (!target) return false;
    std::error_code ec;
    return fs::remove(*target, ec) && !ec;
}

// The hidden flag comes from the last name of the resolved script path, not the physical one, so a
// link named ".x" counts as hidden whatever it points to. Read-only means this process may not
// write the file, and both times are whole seconds. Archive, compressed, offline, system and
// temporary are always 0.
std::optional<FileAttributes> fileAttributes(std::string_view ghostRoot, std::string_view path) {
    if (!isSafeRelativePath(path)) return std::nullopt;
    const std::string resolved = resolveGhostPath(ghostRoot, path);
    const std::optional<std::string> target =
        confineResolvedPath(ghostRoot, resolved, LinkPolicy::FollowAll);
    if (!target) return std::nullopt;
    const std::optional<struct stat> st = statOf(*target, true);
    if (!st) return std::nullopt;
    return FileAttributes{
        0,
        0,
        S_ISDIR(st->st_mode) ? 1 : 0,
        isHiddenName(fs::path(resolved).filename()) ? 1 : 0,
        S_ISREG(st->st_mode) ? 1 : 0,
        0,
        access(target->c_str(), W_OK) != 0 ? 1 : 0,
        0,
        0,
        static_cast<int64_t>(st->st_ctim.tv_sec),
        static_cast<int64_t>(st->st_mtim.tv_sec),
    };
}

// An unknown kind is rejected before the path is looked at. A read that stops partway makes
// forEachChunk answer false, so a partial digest is never returned.
std::string fileDigest(std::string_view ghostRoot, std::string_view path, std::string_view kind) {
    const std::optional<DigestKind> digestKind = digestKindFromName(kind);
    if (!digestKind) return "";
    const std::optional<std::string> target =
        confineGhostPath(ghostRoot, path, LinkPolicy::FollowAll);
    if (!target) return "";
    StreamingDigest digest(*digestKind);
    const bool whole = forEachChunk(*target, [&](std::string_view chunk) {
        digest.update(chunk);
        return true;
    });
    return whole ? digest.finishHex() : "";
}
