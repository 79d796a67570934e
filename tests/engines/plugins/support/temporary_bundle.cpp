#include "temporary_bundle.h"

#include <fstream>
#include <iterator>

namespace tavra::testing {

TemporaryBundle::TemporaryBundle(const std::filesystem::path& builtLibrary,
                                 const std::filesystem::path& engineProgram)
    : libraryName_(builtLibrary.filename().string()) {
    // <bundle>/Contents/<folder>/<library>: copy the whole bundle tree.
    const std::filesystem::path builtBundle =
        builtLibrary.parent_path().parent_path().parent_path();
    bundle_ = root_.path() / builtBundle.filename();
    std::filesystem::copy(builtBundle, bundle_, std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(ghost());
    copyResource(engineProgram, "engine");
    writeResource("ghost/main.dic", "main\n{\n}\n");
    writeSettings(defaultSettings());
}

std::filesystem::path TemporaryBundle::library() const {
    return bundle_ / "Contents" / "MacOS" / libraryName_;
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
    writeResource("adapter.json", settings.dump(4));
}

void TemporaryBundle::writeResource(const std::filesystem::path& relative,
                                    std::string_view content) const {
    const std::filesystem::path file = resources() / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
}

void TemporaryBundle::copyResource(const std::filesystem::path& file,
                                   const std::filesystem::path& relative) const {
    const std::filesystem::path target = resources() / relative;
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(file, target, std::filesystem::copy_options::overwrite_existing);
}

std::string TemporaryBundle::ghostFile(const std::filesystem::path& relative) const {
    std::ifstream in(ghost() / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace tavra::testing
