// One running vemu_core with a ghost folder of its own and its standard
// error kept in a file (or sent to the null device or a pipe), for
// end-to-end tests.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "support/vemu_process.h"

namespace vemu_test {

class EngineSession {
public:
    enum class Stderr { File, NullDevice, Pipe };

    explicit EngineSession(Stderr to = Stderr::File)
        : dir_("vemu_e2e"), stderr_(to), engine_(vemuCorePath(), stderrPath(dir_, to)) {}

    VemuProcess& engine() { return engine_; }
    std::string ghostRoot() const { return dir_.path() + "/ghost"; }

    // Writes a file under the ghost folder and gives its full path as the
    // engine joins it (ghost root, "/", relative path).
    std::string writeGhostFile(const std::string& relative, std::string_view bytes) {
        dir_.write("ghost/" + relative, bytes);
        return ghostRoot() + "/" + relative;
    }

    // What the engine wrote to standard error so far ("" on the null device).
    std::string stderrText() {
        return stderr_ == Stderr::Pipe ? engine_.stderrText() : dir_.read("stderr.log");
    }

    std::string send(const nlohmann::json& command) { return engine_.exchange(command.dump()); }
    std::string exchange(std::string_view line) { return engine_.exchange(line); }

    // The load command for dictionary entries (relative path, charset).
    nlohmann::json loadCommand(const std::vector<std::pair<std::string, std::string>>& entries) {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& [path, encoding] : entries)
            list.push_back({{"path", path}, {"encoding", encoding}});
        return {{"cmd", "load"}, {"ghost_root", ghostRoot()}, {"dic_entries", list}};
    }

    static std::string loadedReply(const std::vector<std::string>& paths) {
        return nlohmann::json{{"loaded_dics", paths}, {"ok", true}, {"status", 200}}.dump();
    }

    static std::string valueReply(const std::string& value, int status = 200) {
        return nlohmann::json{
            {"headers", {{"Charset", "UTF-8"}}}, {"ok", true}, {"status", status}, {"value", value}}
            .dump();
    }

    static nlohmann::json requestCommand(const std::string& id,
                                         const std::vector<std::string>& refs = {},
                                         const std::string& method = "GET") {
        return {{"cmd", "request"}, {"id", id}, {"ref", refs}, {"method", method}};
    }

private:
    static std::string stderrPath(const TempDir& dir, Stderr to) {
        switch (to) {
            case Stderr::NullDevice:
                return "/dev/null";
            case Stderr::Pipe:
                return "";
            case Stderr::File:
                break;
        }
        return dir.path() + "/stderr.log";
    }

    TempDir dir_;
    Stderr stderr_;
    VemuProcess engine_;
};

}  // namespace vemu_test
