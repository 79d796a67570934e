#include "orlek_bundle.h"

#include <fstream>
#include <iterator>

#include "helpers/support/orlek_test_programs.h"
#include "support/process_state.h"

namespace tavra::testing {

OrlekBundle::OrlekBundle(const std::filesystem::path& helperProgram)
    : bundle(programs::orlekPlugin()) {
    // Two levels above the built plug-in file is the folder that holds the built Resources.
    const std::filesystem::path built = programs::orlekPlugin().parent_path().parent_path();
    bundle.copyResource(built / "Resources" / "adapter.json", "adapter.json");
    bundle.placeProgram(helperProgram, "orlek_helper");
    bundle.copyResource(programs::orlekStandIn(), "liborlek.dylib");
    std::filesystem::create_directories(payload());
}

OrlekBundle::OrlekBundle() : OrlekBundle(programs::orlekHelper()) {}

std::string OrlekBundle::payloadFile(const std::string& name) const {
    std::ifstream in(payload() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void OrlekBundle::writePayloadFile(const std::string& name, const std::string& text) const {
    std::ofstream(payload() / name, std::ios::binary | std::ios::trunc) << text;
}

pid_t OrlekBundle::helperPid() const {
    const pid_t engine = lastPid(payload() / "engine.pids");
    // A positive pid from engine.pids wins; otherwise the last one in helper.pids is used.
    return engine > 0 ? engine : lastPid(payload() / "helper.pids");
}

std::optional<std::string> OrlekPlugin::request(const std::string& text) {
    // Preset to -1 so that a null response which leaves the length untouched is reported rather
    // than taken as a clean null.
    long length = -1;
    const char* response =
        library_.requestRaw(text.data(), static_cast<long>(text.size()), &length);
    if (response == nullptr) {
        // A null response must come with length 0; any other length is returned as text, so a
        // comparison with nullopt fails and shows the value.
        if (length != 0) return "<null response with length " + std::to_string(length) + ">";
        return std::nullopt;
    }
    return std::string(response, static_cast<std::size_t>(length));
}

std::string asking(const std::string& mode) {
    return "GET PLUGIN/2.0\r\nX-Answer: " + mode + "\r\n\r\n";
}

}  // namespace tavra::testing
