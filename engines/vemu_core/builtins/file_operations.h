// The file-system operations behind FWRITE2 ... FDIGEST, as plain functions
// of the ghost root and the script's paths. Every path passes both
// confinement gates first; a refused path is a failure like any other.
// None of these throws.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The whole file replaced by `bytes` (no newline, no conversion); false
// when refused or when any step failed, the old file then left whole.
bool writeWholeFile(std::string_view ghostRoot, std::string_view path, std::string_view bytes);

// The size of a regular file in bytes, or nothing.
std::optional<uint64_t> fileSize(std::string_view ghostRoot, std::string_view path);

// Names of the regular files directly in a folder whose names contain
// `pattern` with every "*" removed, in the order the platform lists them.
// The folder may be absolute, but must lie inside the root like any other
// path; an entry that is a link counts only when it leads to a regular file
// inside the root. Errors end the listing with the names found so far, and
// so does `mayContinue` (when given), asked before each further entry.
std::vector<std::string> listFiles(std::string_view ghostRoot, std::string_view folder,
                                   std::string_view pattern,
                                   const std::function<bool()>& mayContinue = {});

// Copies a regular file; a target that is a folder receives the source's
// name. The destination is replaced only once the copy is whole.
bool copyFile(std::string_view ghostRoot, std::string_view source, std::string_view target);

// Moves an entry (a link itself, not what it points to); never replaces
// anything, a dangling link included.
bool moveFile(std::string_view ghostRoot, std::string_view source, std::string_view target);

// Removes a file, a link itself, or an empty folder.
bool deleteFile(std::string_view ghostRoot, std::string_view path);

// Renames an entry (a link itself), replacing what stands at the new name
// as the platform's rename does.
bool renameFile(std::string_view ghostRoot, std::string_view from, std::string_view to);

// True when the folder exists afterwards; missing parents are created.
bool makeDirectory(std::string_view ghostRoot, std::string_view path);

// Removes one file, link or empty folder; false when nothing was removed.
bool removeDirectory(std::string_view ghostRoot, std::string_view path);

// archive, compressed, directory, hidden, regular file, offline, read-only,
// system, temporary, status-change time, modification time.
using FileAttributes = std::array<int64_t, 11>;
std::optional<FileAttributes> fileAttributes(std::string_view ghostRoot, std::string_view path);

// The digest of a regular file's bytes in lower-case hexadecimal ("md5",
// "sha1" or "crc32", any case); "" when refused, unreadable or of unknown
// kind. Files of any size are read in chunks.
std::string fileDigest(std::string_view ghostRoot, std::string_view path, std::string_view kind);
