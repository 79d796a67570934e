#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "temporary_folder.h"

namespace tavra::testing {

// A copy of a built plug-in bundle's library in a fresh temporary folder, in
// the same tree (<name>.plugin/Contents/<folder>/<library>), with an empty
// Resources folder, or, for an adapter plug-in, an engine program of the
// test's choice in its Resources folder (as "engine") and a ghost folder
// holding one dictionary. Removed with everything in it when the object goes.
class TemporaryBundle {
public:
    explicit TemporaryBundle(const std::filesystem::path& builtLibrary);
    TemporaryBundle(const std::filesystem::path& builtLibrary,
                    const std::filesystem::path& engineProgram);
    TemporaryBundle(const TemporaryBundle&) = delete;
    TemporaryBundle& operator=(const TemporaryBundle&) = delete;

    const std::filesystem::path& folder() const { return bundle_; }
    std::filesystem::path library() const;
    std::filesystem::path resources() const { return bundle_ / "Contents" / "Resources"; }
    std::filesystem::path ghost() const { return resources() / "ghost"; }

    // adapter.json naming "engine" as the helper and ghost/main.dic as the
    // one dictionary.
    static nlohmann::json defaultSettings();
    void writeSettings(const nlohmann::json& settings) const;

    // Writes a file under Resources, making its folders.
    void writeResource(const std::filesystem::path& relative, std::string_view content) const;

    // Copies a built file into Resources, keeping its permissions, unless
    // it is there already: a program started from it may still run (a child
    // it forked, say), which makes overwriting it fail, and a library in use
    // must not change under its users.
    void copyResource(const std::filesystem::path& file,
                      const std::filesystem::path& relative) const;

    // Puts a built program into Resources as a hard link, or as a copy where
    // the file system cannot link: the real engine is large, and a link costs
    // nothing. (A symbolic link would lead out of Resources and be refused.)
    void placeProgram(const std::filesystem::path& file,
                      const std::filesystem::path& relative) const;

    // The text of a file under the ghost folder ("" when it does not exist).
    std::string ghostFile(const std::filesystem::path& relative) const;

private:
    TemporaryFolder root_;
    std::filesystem::path bundle_;
    std::filesystem::path libraryFolder_;
    std::filesystem::path libraryName_;
};

}  // namespace tavra::testing
