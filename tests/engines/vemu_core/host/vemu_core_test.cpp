// The engine core driven in process, where a test can reach into the
// interpreter between commands.
#include "host/vemu_core.h"

#include <gtest/gtest.h>

#include "support/vemu_process.h"

namespace {

using nlohmann::json;
using vemu_test::TempDir;

class VemuCoreTest : public ::testing::Test {
protected:
    TempDir dir{"vemu_core"};
    VemuCore core;
    int saves = 0;
    int marks = 0;

    // Sends load with the plain dic list and the fixture folder as ghost_root; loadedReply joins
    // one name to that folder with a slash.
    std::string load(const std::vector<std::string>& dics) {
        return core.processCommand(
            json{{"cmd", "load"}, {"ghost_root", dir.path()}, {"dic", dics}}.dump());
    }

    std::string loadedReply(const std::string& dic) {
        return json({{"loaded_dics", {dir.path() + "/" + dic}}, {"ok", true}, {"status", 200}})
            .dump();
    }

    // Stands SAVEVAR in for the persistence built-in and adds MARK, which a
    // dictionary calls to show that it ran; both count their calls.
    void watch() {
        VM* vm = core.dictionaries().interpreter();
        ASSERT_NE(vm, nullptr);
        vm->builtins["SAVEVAR"] = [this](const std::vector<Value>&) {
            ++saves;
            return Value();
        };
        vm->builtins["MARK"] = [this](const std::vector<Value>&) {
            ++marks;
            return Value();
        };
    }

    std::string unload() { return core.processCommand(R"({"cmd":"unload"})"); }
};

// After a good load, unload runs the dictionary's unload once, calls SAVEVAR once and leaves no
// interpreter.
TEST_F(VemuCoreTest, UnloadRunsTheUnloadFunctionAndSavesAfterASuccessfulLoad) {
    dir.write("a.dic", "unload {\n    MARK()\n}\n");
    ASSERT_EQ(load({"a.dic"}), loadedReply("a.dic"));
    watch();
    EXPECT_EQ(unload(), R"({"ok":true,"status":200})");
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(core.dictionaries().interpreter(), nullptr);
}

TEST_F(VemuCoreTest, UnloadBeforeAnyLoadSavesNothing) {
    watch();
    EXPECT_EQ(unload(), R"({"ok":true,"status":200})");
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(core.dictionaries().interpreter(), nullptr);
}

// bad.dic does not parse, so load answers 500. The later dicLoad succeeds, yet unload still calls
// neither MARK nor SAVEVAR.
TEST_F(VemuCoreTest, UnloadAfterAFailedLoadRunsNothingAndSavesNothing) {
    dir.write("bad.dic", "F (\n");
    dir.write("late.dic", "unload {\n    MARK()\n}\n");
    ASSERT_EQ(load({"bad.dic"}), R"({"ok":false,"status":500})");
    // Even an unload function that a run-time load brought in stays unrun.
    ASSERT_TRUE(core.dicLoad("late.dic", ""));
    watch();
    EXPECT_EQ(unload(), R"({"ok":true,"status":200})");
    EXPECT_EQ(marks, 0);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(core.dictionaries().interpreter(), nullptr);
    EXPECT_EQ(core.processCommand(R"({"cmd":"get_loaded_dics"})"),
              R"({"loaded_dics":[],"ok":true,"status":200})");
}

// Had the dictionary's RESTOREVAR run in place of the built-in, restored would be "yes"; the empty
// result shows it never ran.
TEST_F(VemuCoreTest, DictionaryFunctionsNeverStandInForPersistenceBuiltins) {
    dir.write("a.dic", "RESTOREVAR {\n    restored = \"yes\"\n}\nRestored {\n    restored\n}\n");
    ASSERT_EQ(load({"a.dic"}), loadedReply("a.dic"));
    EXPECT_EQ(core.dictionaries().execute("Restored", {}), "");
}

// Each load sets the flag anew: true after host_execute true, and false again after a load without
// it.
TEST_F(VemuCoreTest, HostExecuteComesFromTheLastLoad) {
    EXPECT_FALSE(core.requiresHostExecution());
    ASSERT_EQ(core.processCommand(R"({"cmd":"load","host_execute":true})"),
              R"({"loaded_dics":[],"ok":true,"status":200})");
    EXPECT_TRUE(core.requiresHostExecution());
    ASSERT_EQ(core.processCommand(R"({"cmd":"load"})"),
              R"({"loaded_dics":[],"ok":true,"status":200})");
    EXPECT_FALSE(core.requiresHostExecution());
}

// Host command, FMO and file operations give an empty object. An unknown plugin operation is
// refused by name, and saori_load reports a reply with no ok field.
TEST_F(VemuCoreTest, HostOperationsWithoutAParentAreRefusals) {
    EXPECT_EQ(core.executeCommandWithArguments("cmd", true, "a b"), json::object());
    EXPECT_EQ(core.executeCommand("cmd", false), json::object());
    EXPECT_EQ(core.fmoOperation("read", {{"name", "X"}}), json::object());
    EXPECT_EQ(core.fileOperation("read", json::object()), json::object());
    EXPECT_EQ(core.pluginOperation("saori_other", json::object()),
              json({{"error", "unsupported plugin operation: saori_other"}, {"ok", false}}));
    EXPECT_EQ(core.pluginOperation("saori_load", {{"module", "m"}}),
              json({{"error", "invalid plugin response: missing ok"}, {"ok", false}}));
}

}  // namespace
