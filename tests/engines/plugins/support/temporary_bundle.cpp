/*
 * Builds a throwaway copy of a plug-in bundle inside a TemporaryFolder, so tests can shape its
 * Resources freely. The one-path constructor lays out the tree and copies the library. The
 * two-path one adds the engine program, a ghost with one dictionary, and the default adapter.json.
 * The remaining methods write files under Resources or read them from the ghost folder. Every path
 * is built from bundle_, which lies inside root_ and is removed with it.
 */
#include "temporary_bundle.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace tavra::testing {

// root_ is declared before bundle_, so the folder exists by the time the body builds paths in it.
TemporaryBundle::TemporaryBundle(const std::filesystem::path& builtLibrary)
    : libraryFolder_(builtLibrary.parent_path().filename()), libraryName_(builtLibrary.filename()) {
    // <bundle>/Contents/<folder>/<library>: the library keeps its place in
    // the tree; Resources is laid out by the test (the built one may hold
    // large engine programs that no test here runs).
    const std::filesystem::path libraryFolder = builtLibrary.parent_path();
    // For /build/X.plugin/Contents/Linux/lib.so, the library's folder is .../Contents/Linux, and
    // two parent_path steps give /build/X.plugin, whose name the copy keeps.
    const std::filesystem::path builtBundle = libraryFolder.parent_path().parent_path();
    bundle_ = root_.path() / builtBundle.filename();
    std::filesystem::create_directories(bundle_ / "Contents" / libraryFolder.filename());
    // copy_file throws if the target exists; the folder is fresh, so it cannot.
    std::filesystem::copy_file(builtLibrary, library());
    std::filesystem::create_directories(resources());
}

TemporaryBundle::TemporaryBundle(const std::filesystem::path& builtLibrary,
                                 const std::filesystem::path& engineProgram)
    : TemporaryBundle(builtLibrary) {
    std::filesystem::create_directories(ghost());
    placeProgram(engineProgram, "engine");
    // Matches defaultSettings: dictionary path "main.dic" under ghost_root "ghost".
    writeResource("ghost/main.dic", "main\n{\n}\n");
    writeSettings(defaultSettings());
}

std::filesystem::path TemporaryBundle::library() const {
    return bundle_ / "Contents" / libraryFolder_ / libraryName_;
}

nlohmann::json TemporaryBundle::defaultSettings() {
    return {{"helper", "engine"},
            {"load",
             {{"cmd", "load"},
              {"ghost_root", "ghost"},
              {"save_file", "ghost/save.cfg"},
              {"encoding", "auto"},
              {"dic_entries", {{{"path", "main.dic"}, {"encoding", "UTF-8"}}}}}}};
}

void TemporaryBundle::writeSettings(const nlohmann::json& settings) const {
    // Indented four spaces per level.
    writeResource("adapter.json", settings.dump(4));
}

void TemporaryBundle::writeResource(const std::filesystem::path& relative,
                                    std::string_view content) const {
    const std::filesystem::path file = resources() / relative;
    std::filesystem::create_directories(file.parent_path());
    // trunc replaces earlier content. Failures to open or write the file are not reported.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
}

void TemporaryBundle::copyResource(const std::filesystem::path& file,
                                   const std::filesystem::path& relative) const {
    const std::filesystem::path target = resources() / relative;
    std::filesystem::create_directories(target.parent_path());
    // skip_existing leaves an existing file untouched and reports no error.
    std::filesystem::copy_file(file, target, std::filesystem::copy_options::skip_existing);
}

void TemporaryBundle::placeProgram(const std::filesystem::path& file,
                                   const std::filesystem::path& relative) const {
    const std::filesystem::path target = resources() / relative;
    std::filesystem::create_directories(target.parent_path());
    std::error_code error;
    // The error_code overload turns a failed link, for example across file systems, into the copy
    // below. That copy throws if it fails too or if the target exists.
    std::filesystem::create_hard_link(file, target, error);
    if (error) std::filesystem::copy_file(file, target);
}

std::string TemporaryBundle::ghostFile(const std::filesystem::path& relative) const {
    // A missing file leaves the stream failed, so the iterator range is empty.
    std::ifstream in(ghost() / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tavra::testing
