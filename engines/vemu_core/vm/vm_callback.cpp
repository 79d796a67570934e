/*
 * Default answers for the optional host hooks: programs are not run by the parent, a command
 * without arguments passes to executeCommand, and commands with arguments, shared-information
 * requests and dictionary loads or unloads are refused.
 */
#include "vm/vm_callback.h"

VMCallback::~VMCallback() = default;

bool VMCallback::requiresHostExecution() const {
    return false;
}

nlohmann::json VMCallback::executeCommandWithArguments(const std::string& command, bool wait,
                                                       const std::string& arguments) {
    // With arguments present the result is an object with "ok" false and "status" 501;
    // executeCommand is not called then.
    if (arguments.empty()) return executeCommand(command, wait);
    return nlohmann::json{{"ok", false}, {"status", 501}};
}

nlohmann::json VMCallback::fmoOperation(const std::string&, const nlohmann::json&) {
    return nlohmann::json{{"error", "FMO host callback unavailable"}, {"ok", false}};
}

bool VMCallback::dicLoad(const std::string&, const std::string&) {
    return false;
}

bool VMCallback::dicUnload(const std::string&) {
    return false;
}
