// The interpreter's host callbacks. Programs, SAORI modules and the host's
// shared information are the parent's to serve, one host-operation exchange
// each; run-time dictionary loading is served here by the dictionary manager.
#include <optional>
#include <set>

#include "base/bounded_json.h"
#include "host/line_channel.h"
#include "host/vemu_core.h"

using nlohmann::json;

namespace {

json parseAnswer(const std::string& text, json fallback) {
    try {
        return json::parse(text);
    } catch (const json::exception&) {
        return fallback;
    }
}

}  // namespace

// The answer comes through the same buffered reader as the command lines, so
// bytes the parent sent ahead are never lost between the two. Without a
// channel, or once the parent has closed its end, every answer is "{}", which
// every caller reads as a refusal.
std::string VemuCore::requestHostOperation(const std::string& operation, const json& params) {
    // Text that is not valid UTF-8 cannot be sent; the JSON library's error
    // goes to the calling built-in before anything is written.
    const std::string line = json{{"host_op", operation}, {"params", params}}.dump();
    if (!channel) return "{}";
    channel->writeLine(line);
    const std::optional<std::string> answer = channel->readLine();
    if (!answer) return "{}";
    // An answer that is not JSON, or nested too deep to be handled safely,
    // is a refusal like no answer at all.
    try {
        return tavra::base::parseBoundedJson(*answer).dump();
    } catch (const std::exception&) {
        return "{}";
    }
}

json VemuCore::fileOperation(const std::string& operation, const json& params) {
    const json request{{"operation", operation}, {"params", params}};
    return parseAnswer(requestHostOperation("file", request),
                       json{{"error", "failed to parse response"}});
}

json VemuCore::executeCommand(const std::string& command, bool wait) {
    return executeCommandWithArguments(command, wait, "");
}

json VemuCore::executeCommandWithArguments(const std::string& command, bool wait,
                                           const std::string& arguments) {
    const json request{{"arguments", arguments}, {"command", command}, {"wait", wait}};
    return parseAnswer(requestHostOperation("execute", request),
                       json{{"error", "failed to parse response"}});
}

json VemuCore::pluginOperation(const std::string& operation, const json& params) {
    static const std::set<std::string> kSupportedOps{"saori_load", "saori_unload", "saori_request"};
    if (!kSupportedOps.count(operation))
        return json{{"error", "unsupported plugin operation: " + operation}, {"ok", false}};
    return handlePluginOperation(operation, params);
}

json VemuCore::handlePluginOperation(const std::string& operation, const json& params) {
    const std::string answerText =
        requestHostOperation("plugin", json{{"operation", operation}, {"params", params}});
    try {
        json answer = json::parse(answerText);
        // An answer shaped like the host-operation line itself is unwrapped.
        if (answer.is_object() && answer.contains("host_op") &&
            answer["host_op"].get<std::string>() == "plugin" && answer.contains("params") &&
            answer["params"].is_object()) {
            json inner = answer["params"];
            answer = std::move(inner);
        }
        if (!answer.contains("ok"))
            return json{{"error", "invalid plugin response: missing ok"}, {"ok", false}};
        return answer;
    } catch (const std::exception& e) {
        return json{{"error", std::string("failed to parse response: ") + e.what()}, {"ok", false}};
    }
}

json VemuCore::fmoOperation(const std::string& operation, const json& params) {
    const json request{{"operation", operation}, {"params", params}};
    return parseAnswer(requestHostOperation("fmo", request),
                       json{{"error", "failed to parse fmo response"}, {"ok", false}});
}

bool VemuCore::dicLoad(const std::string& path, const std::string& charset) {
    return dictionaryManager.dicLoad(path, charset);
}

bool VemuCore::dicUnload(const std::string& path) {
    return dictionaryManager.dicUnload(path);
}
