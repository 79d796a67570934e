/*
 * Drives one engine child for TavraVemuPlugin: a load reads adapter.json, builds a LoadPlan,
 * starts the child and sends it the load line, and each request is one PLUGIN wire sent as UTF-8
 * and converted back. While a line waits for its reply, the child may send host-operation lines,
 * which the handler passes to HostOperations with the settings and Resources folder of the current
 * load. A refusal from HostOperations is a flag shared across that transaction, so a load or
 * request that needed a refused operation fails even when the engine itself replied ok.
 */
#include "vemu_adapter/adapter_session.h"

#include <cstdio>
#include <exception>
#include <utility>
#include <vector>

#include "vemu_adapter/engine_reply.h"
#include "vemu_adapter/load_plan.h"
#include "vemu_adapter/plugin_charset.h"
#include "vemu_adapter/status_response.h"

namespace tavra::vemu_adapter {

AdapterSession::AdapterSession(std::filesystem::path pluginFile, Deadlines deadlines)
    : pluginFile_(std::move(pluginFile)), deadlines_(deadlines) {
    // Capturing this is sound only because the session can be neither copied nor moved.
    handler_ = [this](const nlohmann::json& line) {
        return hostOperations_.answer(line, settings_, resources_);
    };
}

nlohmann::json AdapterSession::transact(const std::string& line,
                                        std::chrono::milliseconds timeout) {
    return exchange_.transact(child_, line, plugins::Deadline::after(timeout), &handler_);
}

void AdapterSession::stop() noexcept {
    // The web helper and back-ends go as well, since both belong to the engine that is being
    // killed.
    hostOperations_.stopWebHelper();
    child_.stop();
    exchange_.clear();
    hostOperations_.unloadBackends();
}

bool AdapterSession::load() {
    stop();
    hostOperations_.clearUnavailable();
    if (pluginFile_.empty()) return false;
    try {
        if (loadEngine()) return true;
    } catch (const std::exception& error) {
        // The reason goes to stderr only; the host sees just the 0 from the load.
        std::fprintf(stderr, "[TavraVemuPlugin] load failed: %s\n", error.what());
    }
    stop();
    return false;
}

bool AdapterSession::loadEngine() {
    // Two levels up: for a library at X/MacOS/lib.dylib this is X/Resources.
    resources_ = pluginFile_.parent_path().parent_path() / "Resources";
    settings_ = readSettings(resources_ / "adapter.json");
    const LoadPlan plan = planLoad(settings_, resources_);

    child_ = plugins::EngineChild::start(plan.helper, plan.ghost, "spawn helper failed");
    const nlohmann::json reply = transact(exchange_.encode(plan.line), deadlines_.load);

    // With no configured dictionaries this holds whenever "loaded_dics" is an array.
    const bool dictionariesOk = loadedEveryDictionary(reply, plan.ghost, plan.dictionaries);
    const bool ok = reply.value("ok", false);
    if (ok && !hostOperations_.unavailable() && dictionariesOk) return true;
    std::fprintf(stderr, "[TavraVemuPlugin] load rejected: status=%d unavailable=%d\n",
                 loggedStatus(reply), hostOperations_.unavailable() ? 1 : 0);
    return false;
}

std::string AdapterSession::request(const char* text, long length) {
    // Cleared first, so a refusal during an earlier request does not fail this one.
    hostOperations_.clearUnavailable();
    if (!child_.running()) return failure(503, "Not Loaded");
    // A negative length casts to a huge unsigned value and is refused here; null text passes only
    // with length 0, which sends an empty wire.
    if (static_cast<unsigned long>(length) > kMessageLimit || (text == nullptr && length != 0)) {
        return failure(400, "Invalid Request");
    }
    // Until the line is written the engine has seen nothing of this request,
    // so a request that cannot be sent fails alone and the engine keeps its
    // state (its unsaved variables above all).
    std::string line;
    try {
        const std::string wire =
            text == nullptr ? std::string() : std::string(text, static_cast<std::size_t>(length));
        line = exchange_.encode(
            {{"cmd", "plugin_request"}, {"wire", codec(wire, header(wire, "Charset"), "UTF-8")}});
    } catch (const std::exception&) {
        return failure(502, "Helper Failure");
    }
    try {
        return answerRequest(line);
    } catch (const std::exception&) {
        std::string response = failure(502, "Helper Failure");
        // The response is built before the stop, since once a line was written the child's place
        // in the exchange is unknown and it is killed.
        stop();
        return response;
    }
}

std::string AdapterSession::answerRequest(const std::string& wireLine) {
    const nlohmann::json reply = transact(wireLine, deadlines_.request);
    // A refused host operation wins over whatever the engine replied.
    if (hostOperations_.unavailable()) return failure(501, "Host Capability Unavailable");
    return requestResponse(reply);
}

void AdapterSession::unload() {
    if (child_.running()) {
        try {
            transact(exchange_.encode({{"cmd", "unload"}}), deadlines_.unload);
        } catch (const std::exception&) {
            // The engine is stopped below whatever happened.
        }
    }
    stop();
}

}  // namespace tavra::vemu_adapter
