// How a script's path becomes a file-system path, and which paths are kept
// inside the ghost's folder. Two gates: the text gate (`isSafeRelativePath`)
// refuses absolute paths and any "..", and the link gate
// (`confineResolvedPath`) resolves symbolic links and refuses whatever then
// lies outside the ghost root, so a link shipped with a ghost cannot lead a
// built-in out of its folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// False for an empty path, a path whose first byte is "/", and a path holding
// ".." anywhere (also inside a name such as "a..b"). A leading backslash
// passes: resolveGhostPath makes such a path relative.
bool isSafeRelativePath(std::string_view path);

// Backslashes become "/"; a path that began with a backslash loses its
// leading slashes; an absolute path is returned as it is; with an empty root
// the path is returned as it is; otherwise root and path are joined and
// normalised lexically (no file-system access, links not followed).
std::string resolveGhostPath(std::string_view ghostRoot, std::string_view path);

// Which symbolic links a built-in follows on its path.
enum class LinkPolicy {
    // Every link, the last component's included: for built-ins that read,
    // write or create through the path.
    FollowAll,
    // Links in the folders only: for built-ins that act on the last entry
    // itself (remove, rename, move), so a link can be removed or renamed.
    // The entry must lie strictly inside the root.
    KeepLast,
};

// The path with symbolic links resolved the way the kernel would: each
// existing component is examined without following it, a link's text is
// spliced in (dangling links too), and the part from the first missing
// component on is joined lexically. A relative path is taken from the
// working directory. Nothing when a component cannot be examined or links
// nest too deeply.
std::optional<std::filesystem::path> resolveLinks(const std::filesystem::path& path,
                                                  LinkPolicy policy);

// Whether `inner` is `outer` or lies below it, compared by whole components
// ("/g" does not contain "/gx"); both lexically normal. The one test of
// "inside the root" for the built-ins' and the adapters' confinement. A
// relative `inner` that climbs past `outer` with ".." is outside.
bool isWithinPath(const std::filesystem::path& outer, const std::filesystem::path& inner);

// The physical path (links resolved by `policy`) of a path that
// resolveGhostPath has already made, or nothing when it lies outside the
// ghost root (also resolved; the working directory when the root is empty)
// or holds a zero byte. Under FollowAll the root itself is accepted.
std::optional<std::string> confineResolvedPath(std::string_view ghostRoot,
                                               std::string_view resolvedPath, LinkPolicy policy);

// Both gates in order: isSafeRelativePath, then confineResolvedPath of
// resolveGhostPath. The physical path to act on, or nothing when refused.
std::optional<std::string> confineGhostPath(std::string_view ghostRoot, std::string_view path,
                                            LinkPolicy policy);
