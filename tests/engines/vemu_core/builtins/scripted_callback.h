// A host callback for built-in tests: records every call with what it was
// given and answers from a queue of scripted replies ({} once it runs dry).
#pragma once

#include <deque>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "vm/vm_callback.h"

class ScriptedCallback : public VMCallback {
public:
    struct Call {
        std::string operation;  // "execute", "plugin:<op>", "fmo:<op>", "dicLoad", ...
        nlohmann::json params;
    };

    std::vector<Call> calls;
    std::deque<nlohmann::json> replies;
    bool hostExecute = false;
    // False: executeCommandWithArguments is left to the interface's default,
    // as in a callback that implements only what it must.
    bool takesArguments = true;
    bool dictionaryAnswer = true;

    nlohmann::json fileOperation(const std::string& operation,
                                 const nlohmann::json& params) override {
        return record("file:" + operation, params);
    }
    nlohmann::json executeCommand(const std::string& command, bool wait) override {
        return record("executeCommand", {{"command", command}, {"wait", wait}});
    }
    bool requiresHostExecution() const override { return hostExecute; }
    nlohmann::json executeCommandWithArguments(const std::string& command, bool wait,
                                               const std::string& arguments) override {
        if (!takesArguments)
            return VMCallback::executeCommandWithArguments(command, wait, arguments);
        return record("execute", {{"arguments", arguments}, {"command", command}, {"wait", wait}});
    }
    nlohmann::json pluginOperation(const std::string& operation,
                                   const nlohmann::json& params) override {
        return record("plugin:" + operation, params);
    }
    nlohmann::json fmoOperation(const std::string& operation,
                                const nlohmann::json& params) override {
        return record("fmo:" + operation, params);
    }
    bool dicLoad(const std::string& path, const std::string& charset) override {
        calls.push_back({"dicLoad", {{"charset", charset}, {"path", path}}});
        return dictionaryAnswer;
    }
    bool dicUnload(const std::string& path) override {
        calls.push_back({"dicUnload", {{"path", path}}});
        return dictionaryAnswer;
    }

private:
    nlohmann::json record(const std::string& operation, const nlohmann::json& params) {
        calls.push_back({operation, params});
        if (replies.empty()) return nlohmann::json::object();
        nlohmann::json reply = replies.front();
        replies.pop_front();
        return reply;
    }
};

// Only the operations every callback must have; the rest keep the defaults.
class BareCallback : public VMCallback {
public:
    nlohmann::json fileOperation(const std::string&, const nlohmann::json&) override {
        return nlohmann::json::object();
    }
    nlohmann::json executeCommand(const std::string& command, bool wait) override {
        executed.push_back(command + (wait ? " (wait)" : ""));
        return {{"exit_code", 4}, {"ok", true}};
    }
    bool requiresHostExecution() const override { return true; }
    nlohmann::json pluginOperation(const std::string&, const nlohmann::json&) override {
        return nlohmann::json::object();
    }

    std::vector<std::string> executed;
};
