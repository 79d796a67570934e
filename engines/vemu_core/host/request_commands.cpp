// The commands that run the dictionary: plugin_request (a PLUGIN/2.0 message
// through the dictionary's `request` function) and request (a SHIORI event,
// through `request` or by calling the event's function directly).
#include <chrono>
#include <cstdint>
#include <vector>

#include "host/plugin_text.h"
#include "host/shiori_text.h"
#include "host/vemu_core.h"
#include "vm/vm_log.h"

using nlohmann::json;

namespace {

using Clock = std::chrono::steady_clock;

// Number of bytes of a non-empty result copied into the log preview.
constexpr size_t kPreviewBytes = 200;

// Sets the three error fields of a reply; callers return its void result directly, which ends the
// handler.
void refuse(json& reply, int32_t status, const char* error) {
    reply["ok"] = false;
    reply["status"] = status;
    reply["error"] = error;
}

void log(const std::string& text) {
    vmLog("[VemuCore] " + text);
}

// The value of an event's own function. An event ("On...") gives a script
// only when its function returned text or an array; any other id gives the
// text of whatever it returned.
std::string directCall(DictionaryManager& dictionaries, const std::string& id,
                       const std::vector<std::string>& refs) {
    const Value result = dictionaries.executeValue(id, refs);
    const bool isEvent = id.size() >= 2 && id.starts_with("On");
    const ValueType type = result.getType();
    // For an "On..." id, only a text or array result is used; a number or other value gives "" and
    // a log line instead.
    if (!isEvent || type == ValueType::STRING || type == ValueType::ARRAY) return result.asString();
    log("Ignoring non-script direct event result: id=" + id +
        ", type=" + std::to_string(static_cast<int32_t>(type)));
    return "";
}

}  // namespace

void VemuCore::handlePluginRequest(const json& command, json& reply) {
    const std::string wire = command.value("wire", std::string());
    // The checks run in order: first the framing of the command's wire text (400), then the
    // presence of the dictionary's request function (501), then the framing of what it returned
    // (502).
    if (!isValidPluginRequest(wire)) return refuse(reply, 400, "invalid PLUGIN request framing");
    if (!dictionaryManager.hasFunction("request"))
        return refuse(reply, 501, "PLUGIN request framework missing");
    const std::string response = dictionaryManager.execute("request", {wire});
    int32_t status = 0;
    if (!isValidPluginResponse(response, status))
        return refuse(reply, 502, "invalid PLUGIN framework response");
    reply["ok"] = true;
    reply["status"] = status;
    // On success the reply carries the dictionary's response text unchanged, together with the
    // status parsed from it.
    reply["wire"] = response;
}

void VemuCore::handleRequest(const json& command, json& reply) {
    const std::string id = command.value("id", std::string());
    // Read as the types they must have: anything else fails with the JSON
    // library's type error.
    const std::vector<std::string> refs = command.value("ref", std::vector<std::string>());
    const std::string method = command.value("method", std::string("GET"));
    const HeaderMap headers = command.value("headers", HeaderMap());

    log("Executing request: method=" + method + ", id=" + id +
        ", refs=" + std::to_string(refs.size()));
    const auto start = Clock::now();
    // The request text is built on both paths but is used only when the framework's request
    // function exists.
    const std::string text = buildShioriRequest(method, id, headers, refs);

    ShioriResponse response;
    const bool usedFramework = dictionaryManager.hasFunction("request");
    if (usedFramework) {
        response = parseShioriResponse(dictionaryManager.execute("request", {text}));
        log("Used VEMU framework request() dispatcher (status=" + std::to_string(response.status) +
            ", headers=" + std::to_string(response.headers.size()) + ")");
        // The fallback applies only to a GET in either case whose framework answer gave neither a
        // status nor a Value, and only when the event has its own function. An empty direct result
        // leaves the response as it was.
        if ((method == "GET" || method == "get") && response.status == 0 &&
            response.value.empty() && dictionaryManager.hasFunction(id)) {
            log("Framework returned an empty malformed GET response; "
                "falling back to direct event call: " +
                id);
            std::string value = directCall(dictionaryManager, id, refs);
            if (!value.empty()) {
                response.status = 200;
                response.headers["Value"] = value;
                response.value = std::move(value);
            }
        }
    } else {
        response.value = directCall(dictionaryManager, id, refs);
        log("Direct function call (no VEMU framework)");
    }

    // This applies to both paths: an "On..." id whose value is, say, " 1 " loses it from both the
    // reply's value and its Value header.
    if (isNumericEventControlValue(id, response.value)) {
        log("Ignoring numeric event control value: id=" + id + ", value=" + response.value);
        response.value.clear();
        response.headers.erase("Value");
    }
    // The time covers building the request, the dictionary call and any direct fallback.
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    log("Request completed: id=" + id + ", took " + std::to_string(took) +
        "ms, result length=" + std::to_string(response.value.size()));
    if (!response.value.empty())
        log("Result preview (raw): " + response.value.substr(0, kPreviewBytes));

    reply["ok"] = true;
    reply["headers"] = response.headers;
    // Listed NOTIFY events get status 204 and the headers, but no value key.
    if ((method == "NOTIFY" || method == "notify") && isNotifyReturnIgnored(id)) {
        reply["status"] = 204;
        return;
    }
    // The status comes from the response only when the framework ran and gave a positive one; a
    // direct call, or a framework status of 0, reports 200.
    reply["status"] = usedFramework && response.status >= 1 ? response.status : 200;
    reply["value"] = response.value;
}
