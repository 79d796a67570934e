#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "orlek_helper/engine_library.h"

namespace tavra::orlek_helper {

// What orlek_helper does with each command line: load the engine library,
// pass requests to it and unload it. Every failure of a command is answered
// {"ok":false}; the engine stays as it was.
class HelperSession {
public:
    // The reply to one non-empty command line.
    nlohmann::json handle(std::string_view line);

    // Whether the last command was an unload that was carried out: the
    // helper ends once its reply is out.
    bool finished() const { return finished_; }
    bool loaded() const { return loaded_; }

private:
    using Command = nlohmann::json (HelperSession::*)(const nlohmann::json&);
    struct CommandEntry {
        const char* name;
        Command run;
    };
    static const CommandEntry kCommands[];

    nlohmann::json load(const nlohmann::json& command);
    nlohmann::json request(const nlohmann::json& command);
    nlohmann::json unload(const nlohmann::json& command);

    EngineEntries engine_;
    bool loaded_ = false;
    bool finished_ = false;
};

}  // namespace tavra::orlek_helper
