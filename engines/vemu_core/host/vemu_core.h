// The engine core: answers one JSON command line with one JSON reply, owns
// the dictionary manager (and through it the interpreter) and the message
// catalogue, and serves the interpreter's host callbacks.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "host/dictionary_manager.h"
#include "host/message_manager.h"
#include "vm/vm_callback.h"

class LineChannel;

class VemuCore : public VMCallback {
public:
    // `channel` carries host-operation lines and their answers; without one
    // (tests of single commands) no host operation reaches a parent.
    explicit VemuCore(LineChannel* channel = nullptr);
    ~VemuCore() override = default;
    VemuCore(const VemuCore&) = delete;
    VemuCore& operator=(const VemuCore&) = delete;

    // One command line in, the reply's compact JSON text out (no newline).
    // Always exactly one reply, whatever the line holds.
    std::string processCommand(const std::string& line);

    // VMCallback.
    nlohmann::json fileOperation(const std::string& operation,
                                 const nlohmann::json& params) override;
    nlohmann::json executeCommand(const std::string& command, bool wait) override;
    bool requiresHostExecution() const override { return hostExecute; }
    nlohmann::json executeCommandWithArguments(const std::string& command, bool wait,
                                               const std::string& arguments) override;
    nlohmann::json pluginOperation(const std::string& operation,
                                   const nlohmann::json& params) override;
    nlohmann::json fmoOperation(const std::string& operation,
                                const nlohmann::json& params) override;
    bool dicLoad(const std::string& path, const std::string& charset) override;
    bool dicUnload(const std::string& path) override;

    DictionaryManager& dictionaries() { return dictionaryManager; }

private:
    bool hostExecute = false;
    DictionaryManager dictionaryManager;
    MessageManager messageManager;
    LineChannel* channel;

    void handleLoad(const nlohmann::json& command, nlohmann::json& reply);
    void handleUnload(nlohmann::json& reply);
    void handleGetLoadedDics(nlohmann::json& reply);
    void handleLoadMessages(const nlohmann::json& command, nlohmann::json& reply);
    void handlePluginRequest(const nlohmann::json& command, nlohmann::json& reply);
    void handleRequest(const nlohmann::json& command, nlohmann::json& reply);

    // Runs a variable-persistence built-in (RESTOREVAR, SAVEVAR) by name.
    void runPersistenceBuiltin(const std::string& name);

    // The one exchange every host operation goes through: a host-operation
    // line out, one answer line back, the answer as compact JSON text.
    std::string requestHostOperation(const std::string& operation, const nlohmann::json& params);
    nlohmann::json handlePluginOperation(const std::string& operation,
                                         const nlohmann::json& params);
};
