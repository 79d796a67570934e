// What the built-ins can ask of the process around the interpreter: run a
// program, call a SAORI module, read the host's shared information, load or
// unload a dictionary. The engine core implements it; the defaults let the
// interpreter and the built-ins run without one.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

class VMCallback {
public:
    virtual ~VMCallback();

    virtual nlohmann::json fileOperation(const std::string& operation,
                                         const nlohmann::json& params) = 0;
    virtual nlohmann::json executeCommand(const std::string& command, bool wait) = 0;
    // True when programs are to be run by the parent rather than the shell.
    virtual bool requiresHostExecution() const;
    // Without arguments this is executeCommand; with arguments it is refused.
    virtual nlohmann::json executeCommandWithArguments(const std::string& command, bool wait,
                                                       const std::string& arguments);
    virtual nlohmann::json pluginOperation(const std::string& operation,
                                           const nlohmann::json& params) = 0;
    virtual nlohmann::json fmoOperation(const std::string& operation, const nlohmann::json& params);
    virtual bool dicLoad(const std::string& path, const std::string& charset);
    virtual bool dicUnload(const std::string& path);
};
