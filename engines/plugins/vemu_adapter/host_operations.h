#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "common/line_exchange.h"
#include "vemu_adapter/saori_backends.h"
#include "vemu_adapter/web_helper.h"

namespace tavra::vemu_adapter {

// The plug-in's answers to the engine's host-operation lines: the local web
// server start and the SAORI back-ends; everything else is refused. A refusal
// is remembered until cleared, so the load or request in progress can fail.
class HostOperations {
public:
    // `exchange` tells whether an answer fits into one line to the engine.
    explicit HostOperations(const plugins::LineExchange& exchange) : exchange_(exchange) {}

    // The answer to one host-operation line, given adapter.json and the
    // Resources folder of the current load. Raises for a malformed line or a
    // configured path that fails confinement; those end the exchange.
    nlohmann::json answer(const nlohmann::json& line, const nlohmann::json& settings,
                          const std::filesystem::path& resources);

    bool unavailable() const { return unavailable_; }
    void clearUnavailable() { unavailable_ = false; }

    // Stops the web helper and unloads every back-end.
    void stopWebHelper() noexcept { webHelper_.stop(); }
    void unloadBackends() noexcept { backends_.unloadAll(); }

    pid_t webHelperPid() const { return webHelper_.pid(); }

private:
    nlohmann::json refuse();
    nlohmann::json execute(const nlohmann::json& params, const nlohmann::json& settings,
                           const std::filesystem::path& resources);
    nlohmann::json plugin(const nlohmann::json& outer, const nlohmann::json& settings,
                          const std::filesystem::path& resources);
    nlohmann::json saoriRequest(const std::string& module, const std::string& request);

    const plugins::LineExchange& exchange_;
    WebHelper webHelper_;
    SaoriBackends backends_;
    bool unavailable_ = false;
};

}  // namespace tavra::vemu_adapter
