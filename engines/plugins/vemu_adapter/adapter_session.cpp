#include "vemu_adapter/adapter_session.h"

#include <climits>
#include <cstdio>
#include <exception>
#include <fstream>
#include <utility>
#include <vector>

#include "base/canonical_confinement.h"
#include "vemu_adapter/plugin_charset.h"
#include "vemu_adapter/status_response.h"

namespace tavra::vemu_adapter {

namespace {

nlohmann::json readSettings(const std::filesystem::path& file) {
    // Read as a stream: whatever follows the first JSON value is ignored.
    std::ifstream in(file, std::ios::binary);
    nlohmann::json settings;
    in >> settings;
    return settings;
}

// Every configured dictionary must be among the engine's loaded files.
bool loadedEveryDictionary(const nlohmann::json& reply, const std::filesystem::path& ghost,
                           const std::vector<std::string>& dictionaries) {
    if (!reply.is_object()) return false;
    const auto loaded = reply.find("loaded_dics");
    if (loaded == reply.end() || !loaded->is_array()) return false;
    for (const std::string& dictionary : dictionaries) {
        const std::filesystem::path wanted = std::filesystem::weakly_canonical(ghost / dictionary);
        bool found = false;
        for (const nlohmann::json& file : *loaded) {
            if (!file.is_string()) continue;
            if (std::filesystem::weakly_canonical(file.get<std::string>()) == wanted) {
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    return true;
}

// The reply's integer "status" when it has one that fits, for the log line.
int loggedStatus(const nlohmann::json& reply) {
    if (!reply.is_object()) return 0;
    const auto status = reply.find("status");
    if (status == reply.end()) return 0;
    if (status->is_number_unsigned()) {
        const auto value = status->get<std::uint64_t>();
        return value <= INT_MAX ? static_cast<int>(value) : 0;
    }
    if (status->is_number_integer()) {
        const auto value = status->get<std::int64_t>();
        return value >= INT_MIN && value <= INT_MAX ? static_cast<int>(value) : 0;
    }
    return 0;
}

// A refusal by the engine passes its status on only when that is an error
// status; anything else would let a failed request look like a success.
std::int64_t refusalStatus(const nlohmann::json& reply) {
    constexpr std::int64_t kFallback = 502;
    const auto status = reply.find("status");
    if (status == reply.end() || !status->is_number_integer()) return kFallback;
    if (status->is_number_unsigned()) {
        const auto value = status->get<std::uint64_t>();
        return value >= 400 && value <= 599 ? static_cast<std::int64_t>(value) : kFallback;
    }
    const auto value = status->get<std::int64_t>();
    return value >= 400 && value <= 599 ? value : kFallback;
}

bool replyOk(const nlohmann::json& reply) {
    const auto ok = reply.find("ok");
    if (ok == reply.end()) return false;
    return ok->get<bool>();
}

}  // namespace

AdapterSession::AdapterSession(std::filesystem::path pluginFile, Deadlines deadlines)
    : pluginFile_(std::move(pluginFile)), deadlines_(deadlines) {
    handler_ = [this](const nlohmann::json& line) {
        return hostOperations_.answer(line, settings_, resources_);
    };
}

nlohmann::json AdapterSession::transact(const std::string& line,
                                        std::chrono::milliseconds timeout) {
    return exchange_.transact(child_, line, plugins::Deadline::after(timeout), &handler_);
}

void AdapterSession::stop() noexcept {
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
        std::fprintf(stderr, "[TavraVemuPlugin] load failed: %s\n", error.what());
    }
    stop();
    return false;
}

bool AdapterSession::loadEngine() {
    resources_ = pluginFile_.parent_path().parent_path() / "Resources";
    settings_ = readSettings(resources_ / "adapter.json");

    nlohmann::json line = settings_.at("load");
    line["host_execute"] = true;
    const std::filesystem::path ghost =
        base::confinePath(resources_, line.at("ghost_root").get<std::string>(), kPackageRules);
    line["ghost_root"] = ghost.string();
    line["save_file"] =
        base::confinePath(resources_, line.at("save_file").get<std::string>(), kPackageRules)
            .string();
    std::vector<std::string> dictionaries;
    for (const nlohmann::json& entry :
         line.at("dic_entries").get_ref<const nlohmann::json::array_t&>()) {
        dictionaries.push_back(entry.at("path").get<std::string>());
        base::confinePath(ghost, dictionaries.back(), kPackageRules);
    }
    const std::filesystem::path helper = base::confinePath(
        resources_, settings_.value("helper", std::string("vemu_core")), kPackageRules);

    child_ = plugins::EngineChild::start(helper, ghost, "spawn helper failed");
    const nlohmann::json reply = transact(exchange_.encode(line), deadlines_.load);

    const bool dictionariesOk = loadedEveryDictionary(reply, ghost, dictionaries);
    const bool ok = reply.value("ok", false);
    if (ok && !hostOperations_.unavailable() && dictionariesOk) return true;
    std::fprintf(stderr, "[TavraVemuPlugin] load rejected: status=%d unavailable=%d\n",
                 loggedStatus(reply), hostOperations_.unavailable() ? 1 : 0);
    return false;
}

std::string AdapterSession::request(const char* text, long length) {
    hostOperations_.clearUnavailable();
    if (!child_.running()) return failure(503, "Not Loaded");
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
        stop();
        return response;
    }
}

std::string AdapterSession::answerRequest(const std::string& wireLine) {
    const nlohmann::json reply = transact(wireLine, deadlines_.request);
    if (hostOperations_.unavailable()) return failure(501, "Host Capability Unavailable");
    if (!reply.is_object()) throw std::runtime_error("reply is not an object");
    const auto wire = reply.find("wire");
    if (replyOk(reply) && wire != reply.end()) {
        const std::string& text = wire->get_ref<const std::string&>();
        // The whole reply has been read: a response that cannot be converted
        // fails this request only.
        try {
            return codec(text, "UTF-8", header(text, "Charset"));
        } catch (const std::exception&) {
            return failure(502, "Helper Failure");
        }
    }
    return failure(refusalStatus(reply), "Framework Error");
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
