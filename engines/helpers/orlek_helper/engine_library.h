#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tavra::orlek_helper {

// The entry points of an Orlek engine library, with the engine's calling terms:
// - loadu(root, length): `root` is a strdup'ed, NUL-terminated folder path
//   ending in "/" that the engine takes over; `length` leaves the NUL out.
//   Nonzero means loaded.
// - request(bytes, count): `bytes` is a malloc'ed buffer of exactly *count
//   request bytes (no NUL) that the engine takes over; on return *count is
//   the answer's length. The answer (or null) is released by the caller with
//   free.
// - unload(): nonzero means success.
struct EngineEntries {
    using Load = int (*)(char* root, std::int64_t length);
    using Request = char* (*)(char* bytes, std::uint32_t* count);
    using Unload = int (*)();

    Load loadu = nullptr;
    Request request = nullptr;
    Unload unload = nullptr;
};

// Opens the library at `path` (immediate binding, local symbols) and looks up
// its three entry points; nothing when it cannot be opened or lacks one. The
// library is never closed: it stays mapped until the process ends.
std::optional<EngineEntries> openEngineLibrary(const std::string& path);

}  // namespace tavra::orlek_helper
