#include "orlek_helper/helper_session.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "base/bounded_json.h"
#include "base/hex_wire.h"
#include "orlek_helper/helper_limits.h"
#include "orlek_helper/start_line.h"

namespace tavra::orlek_helper {

namespace {

const nlohmann::json kRefused = {{"ok", false}};

struct FreeMemory {
    void operator()(char* bytes) const { std::free(bytes); }
};
using EngineBuffer = std::unique_ptr<char, FreeMemory>;

// A path of the load command. The engine and the loader read paths up to
// their first NUL byte, so one inside would make the path mean another file,
// and the length handed to `loadu` overstate the text it can see.
std::string pathOf(const nlohmann::json& command, const char* key) {
    std::string path = command.at(key).get<std::string>();
    if (path.find('\0') != std::string::npos) throw std::runtime_error("protocol");
    return path;
}

bool relayable(const char* answer, std::uint32_t count) {
    if (answer == nullptr || count > kAnswerLimit) return false;
    const std::string_view text(answer, count);
    return text.starts_with("PLUGIN/2.0 ") || text.starts_with("PLUGIN/2.0M ");
}

}  // namespace

const HelperSession::CommandEntry HelperSession::kCommands[] = {
    {"load", &HelperSession::load},
    {"request", &HelperSession::request},
    {"unload", &HelperSession::unload},
};

nlohmann::json HelperSession::handle(std::string_view line) {
    try {
        const nlohmann::json command = base::parseBoundedJson(line, {.discardTooDeep = true});
        const std::string name = command.value("cmd", std::string());
        for (const CommandEntry& entry : kCommands) {
            if (name == entry.name) return (this->*entry.run)(command);
        }
    } catch (...) {
        // Malformed lines, missing keys, bad wires, memory exhaustion and
        // whatever the engine throws all end in a refusal of this line.
    }
    return kRefused;
}

nlohmann::json HelperSession::load(const nlohmann::json& command) {
    if (loaded_) return kRefused;
    const std::optional<EngineEntries> entries = openEngineLibrary(pathOf(command, "library"));
    if (!entries) return kRefused;
    engine_ = *entries;
    const std::string root = pathOf(command, "root") + "/";
    char* copy = strdup(root.c_str());
    if (copy == nullptr) throw std::bad_alloc();
    loaded_ = engine_.loadu(copy, static_cast<std::int64_t>(root.size())) != 0;
    return {{"ok", loaded_}};
}

nlohmann::json HelperSession::request(const nlohmann::json& command) {
    if (!loaded_) return kRefused;
    const std::string bytes = engineRequest(
        base::decodeHexWire(command.at("wire").get_ref<const std::string&>(), "wire limit"));
    EngineBuffer buffer(static_cast<char*>(std::malloc(bytes.size())));
    if (buffer == nullptr) throw std::bad_alloc();
    std::memcpy(buffer.get(), bytes.data(), bytes.size());
    std::uint32_t count = static_cast<std::uint32_t>(bytes.size());
    // The engine owns the request buffer from the call on.
    const EngineBuffer answer(engine_.request(buffer.release(), &count));
    if (!relayable(answer.get(), count)) return kRefused;
    return {{"ok", true}, {"wire", base::encodeHexWire(std::string_view(answer.get(), count))}};
}

nlohmann::json HelperSession::unload(const nlohmann::json&) {
    // An exception out of the engine's unload leaves it loaded and the
    // helper running.
    const bool ok = loaded_ ? engine_.unload() != 0 : true;
    loaded_ = false;
    finished_ = true;
    return {{"ok", ok}};
}

}  // namespace tavra::orlek_helper
