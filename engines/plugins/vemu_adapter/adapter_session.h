#pragma once

#include <sys/types.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "common/engine_child.h"
#include "vemu_adapter/host_operations.h"
#include "common/line_exchange.h"
#include "vemu_adapter/vemu_limits.h"

namespace tavra::vemu_adapter {

// Everything one TavraVemuPlugin instance does: the engine child found
// through adapter.json, its loads, requests and unload, and the host
// operations served meanwhile. Not thread-safe: the exports serialise calls.
class AdapterSession {
public:
    // `pluginFile` is the absolute path of the plug-in's library (empty when
    // it could not be found); its Resources folder is <file>/../../Resources.
    explicit AdapterSession(std::filesystem::path pluginFile, Deadlines deadlines = {});
    ~AdapterSession() { stop(); }
    AdapterSession(const AdapterSession&) = delete;
    AdapterSession& operator=(const AdapterSession&) = delete;

    // Starts a fresh engine and loads the ghost; true when it was accepted.
    bool load();

    // The PLUGIN/2.0 response to one request of `length` bytes.
    std::string request(const char* text, long length);

    // Asks the engine to unload (so it saves), then stops everything.
    void unload();

    // Kills the engine without asking it to unload, stops the web helper and
    // unloads the SAORI back-ends. Never fails.
    void stop() noexcept;

    pid_t enginePid() const { return child_.pid(); }
    pid_t webHelperPid() const { return hostOperations_.webHelperPid(); }

private:
    bool loadEngine();
    std::string answerRequest(const std::string& wireLine);
    nlohmann::json transact(const std::string& line, std::chrono::milliseconds timeout);

    std::filesystem::path pluginFile_;
    Deadlines deadlines_;
    plugins::LineExchange exchange_{kExchangeProfile};
    plugins::EngineChild child_;
    HostOperations hostOperations_{exchange_};
    plugins::HostOperationHandler handler_;
    std::filesystem::path resources_;
    nlohmann::json settings_;
};

}  // namespace tavra::vemu_adapter
