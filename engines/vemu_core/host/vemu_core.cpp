#include "host/vemu_core.h"

#include <exception>

#include "base/bounded_json.h"

using nlohmann::json;

namespace {

// Reply text as compact JSON with non-ASCII written as UTF-8. Text that is
// not valid UTF-8 (raw bytes of a dictionary that could not be converted,
// bytes a script built, a parse error quoting such a command line) cannot
// be written strictly; it is written again with each invalid byte replaced
// by U+FFFD, so that every command still gets exactly one JSON reply.
std::string dumpReply(const json& reply) {
    try {
        return reply.dump();
    } catch (const json::type_error&) {
        return reply.dump(-1, ' ', false, json::error_handler_t::replace);
    }
}

}  // namespace

VemuCore::VemuCore(LineChannel* channel) : channel(channel) {
    dictionaryManager.setCallback(this);
}

std::string VemuCore::processCommand(const std::string& line) {
    json reply = json::object();
    try {
        const json command = tavra::base::parseBoundedJson(line);
        const std::string cmd = command.value("cmd", std::string());
        if (cmd == "load") {
            handleLoad(command, reply);
        } else if (cmd == "unload") {
            handleUnload(reply);
        } else if (cmd == "get_loaded_dics") {
            handleGetLoadedDics(reply);
        } else if (cmd == "load_messages") {
            handleLoadMessages(command, reply);
        } else if (cmd == "plugin_request") {
            handlePluginRequest(command, reply);
        } else if (cmd == "request") {
            handleRequest(command, reply);
        } else {
            reply["ok"] = false;
            reply["status"] = 400;
            reply["error"] = "unknown command";
        }
    } catch (const std::exception& e) {
        // Keys the command set before the failure stay in the reply.
        reply["ok"] = false;
        reply["status"] = 500;
        reply["error"] = e.what();
    }
    return dumpReply(reply);
}
