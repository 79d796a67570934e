#pragma once

#include <sys/types.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "common/engine_child.h"
#include "common/line_exchange.h"
#include "orlek_adapter/orlek_limits.h"

namespace tavra::orlek_adapter {

// Everything one TavraOrlekPlugin instance does: orlek_helper started from
// Resources, the engine library it loads, the requests relayed to it as
// hexadecimal wires, and its unload. Every failure is a plain result: false
// from a load, nothing from a request. Not thread-safe: the exports
// serialise calls.
class OrlekSession {
public:
    // `pluginFile` is the absolute path of the plug-in's library (empty when
    // it could not be found); its Resources folder is <folder>/../Resources.
    explicit OrlekSession(std::filesystem::path pluginFile, Deadlines deadlines = {});
    ~OrlekSession() { stop(); }
    OrlekSession(const OrlekSession&) = delete;
    OrlekSession& operator=(const OrlekSession&) = delete;

    // Starts a fresh orlek_helper and has it load the engine; true when the
    // engine reported itself loaded.
    bool load();

    // The engine's response to a request of 1 to 8 MiB, or nothing when
    // the request is out of bounds, no helper runs, the engine refuses it or
    // the exchange fails. A failure other than the engine's refusal stops the
    // helper.
    std::optional<std::string> request(const char* bytes, long length);

    // Asks the helper to unload the engine, then stops it.
    void unload();

    // Kills the helper without an unload line and drops unread bytes.
    void stop() noexcept;

    bool running() const { return child_.running(); }
    pid_t helperPid() const { return child_.pid(); }

private:
    // Reads adapter.json, confines its paths, starts orlek_helper and gives
    // the load line for it.
    nlohmann::json startEngine();
    nlohmann::json exchange(const nlohmann::json& command, std::chrono::milliseconds timeout);

    std::filesystem::path pluginFile_;
    Deadlines deadlines_;
    plugins::LineExchange exchange_{kExchangeProfile};
    plugins::EngineChild child_;
};

}  // namespace tavra::orlek_adapter
