/*
 * Turns the engine child's JSON replies into results for the vemu session: a check that the load
 * named every dictionary, a status for the log, and the PLUGIN/2.0 text returned to the host.
 * Replies of the wrong shape raise errors, but a request failure is also turned into a status
 * response here, keeping the engine's status only when it lies in 400 to 599.
 */
#include "vemu_adapter/engine_reply.h"

#include <climits>
#include <cstdint>
#include <exception>
#include <stdexcept>

#include "vemu_adapter/plugin_charset.h"
#include "vemu_adapter/status_response.h"

namespace tavra::vemu_adapter {

namespace {

// A refusal by the engine passes its status on only when that is an error
// status; anything else would let a failed request look like a success.
std::int64_t refusalStatus(const nlohmann::json& reply) {
    constexpr std::int64_t kFallback = 502;
    const auto status = reply.find("status");
    // Example: "status": 200 on a refusal gives 502, and "status": 404 stays 404; a missing or
    // non-integer status also gives 502.
    if (status == reply.end() || !status->is_number_integer()) return kFallback;
    // The JSON library stores non-negative integers as unsigned, so both kinds are read without
    // overflow.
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

bool loadedEveryDictionary(const nlohmann::json& reply, const std::filesystem::path& ghost,
                           const std::vector<std::string>& dictionaries) {
    if (!reply.is_object()) return false;
    const auto loaded = reply.find("loaded_dics");
    if (loaded == reply.end() || !loaded->is_array()) return false;
    for (const std::string& dictionary : dictionaries) {
        // weakly_canonical lets paths differ in "." or ".." parts and still match, even when a
        // file does not exist.
        const std::filesystem::path wanted = std::filesystem::weakly_canonical(ghost / dictionary);
        bool found = false;
        for (const nlohmann::json& file : *loaded) {
            // Entries that are not text are skipped, not treated as errors.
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

int loggedStatus(const nlohmann::json& reply) {
    if (!reply.is_object()) return 0;
    const auto status = reply.find("status");
    if (status == reply.end()) return 0;
    if (status->is_number_unsigned()) {
        const auto value = status->get<std::uint64_t>();
        // Example: 3000000000 does not fit an int and logs as 0; a fractional or text status also
        // logs as 0.
        return value <= INT_MAX ? static_cast<int>(value) : 0;
    }
    if (status->is_number_integer()) {
        const auto value = status->get<std::int64_t>();
        return value >= INT_MIN && value <= INT_MAX ? static_cast<int>(value) : 0;
    }
    return 0;
}

std::string requestResponse(const nlohmann::json& reply) {
    if (!reply.is_object()) throw std::runtime_error("reply is not an object");
    const auto wire = reply.find("wire");
    // "ok" true without a "wire" falls through to the refusal response, not to an error.
    if (replyOk(reply) && wire != reply.end()) {
        const std::string& text = wire->get_ref<const std::string&>();
        // The whole reply has been read: a response that cannot be converted
        // fails this request only.
        try {
            return codec(text, "UTF-8", header(text, "Charset"));
        } catch (const std::exception&) {
            // Caught here, unlike a malformed reply, so the session keeps the engine running.
            return failure(502, "Helper Failure");
        }
    }
    return failure(refusalStatus(reply), "Framework Error");
}

}  // namespace tavra::vemu_adapter
