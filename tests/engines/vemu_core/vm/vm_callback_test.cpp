/*
 * Checks what VMCallback does by default for the members a subclass leaves alone. A recorder logs
 * each call to its overrides as one line of text. An empty log after a default proves that default
 * answered without calling an override. A non-empty log shows which override it forwarded to.
 */
#include "builtins/registry.h"
#include "vm/vm_callback.h"

#include "vm/vm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Implements only what the interface leaves abstract, and records it.
class RecordingCallback : public VMCallback {
public:
    // One line per overridden call, such as "execute run.sh wait" or "plugin op {json}".
    std::vector<std::string> calls;

    nlohmann::json fileOperation(const std::string& op, const nlohmann::json& params) override {
        calls.push_back("file " + op + " " + params.dump());
        return {{"ok", true}};
    }
    nlohmann::json executeCommand(const std::string& command, bool wait) override {
        calls.push_back("execute " + command + (wait ? " wait" : " nowait"));
        // This reply comes back unchanged from executeCommandWithArguments, so the exit_code field
        // proves the default forwarded to this override.
        return {{"ok", true}, {"exit_code", 3}};
    }
    nlohmann::json pluginOperation(const std::string& op, const nlohmann::json& params) override {
        calls.push_back("plugin " + op + " " + params.dump());
        return {{"ok", true}};
    }
};

}  // namespace

TEST(VMCallbackDefaults, ExecuteWithoutArgumentsGoesToExecuteCommand) {
    RecordingCallback cb;
    EXPECT_EQ(cb.executeCommandWithArguments("run.sh", true, "").dump(),
              R"({"exit_code":3,"ok":true})");
    EXPECT_EQ(cb.executeCommandWithArguments("run.sh", false, "").dump(),
              R"({"exit_code":3,"ok":true})");
    EXPECT_EQ(cb.calls, (std::vector<std::string>{"execute run.sh wait", "execute run.sh nowait"}));
}

TEST(VMCallbackDefaults, ExecuteWithArgumentsIsRefused) {
    RecordingCallback cb;
    // A non-empty argument string gets a refusal with status 501 and never reaches executeCommand,
    // as the empty log shows.
    EXPECT_EQ(cb.executeCommandWithArguments("run.sh", false, "x").dump(),
              R"({"ok":false,"status":501})");
    EXPECT_TRUE(cb.calls.empty());
}

TEST(VMCallbackDefaults, RefusalsOfTheOptionalOperations) {
    RecordingCallback cb;
    EXPECT_FALSE(cb.requiresHostExecution());
    EXPECT_EQ(cb.fmoOperation("read", {{"name", "Sakura"}}).dump(),
              R"({"error":"FMO host callback unavailable","ok":false})");
    EXPECT_FALSE(cb.dicLoad("a.dic", "utf-8"));
    EXPECT_FALSE(cb.dicUnload("a.dic"));
    EXPECT_TRUE(cb.calls.empty());
}

TEST(VMCallbackDefaults, VmHoldsButDoesNotOwnTheCallback) {
    RecordingCallback cb;
    {
        // The VM is destroyed at the end of this block while the recorder lives on. Its log is
        // still readable afterwards.
        VM vm{&registerAllBuiltins};
        vm.setCallback(&cb);
        EXPECT_EQ(vm.callback, &cb);
        vm.callback->pluginOperation("saori_load", {{"module", "m"}});
    }
    EXPECT_EQ(cb.calls, (std::vector<std::string>{R"(plugin saori_load {"module":"m"})"}));
}
