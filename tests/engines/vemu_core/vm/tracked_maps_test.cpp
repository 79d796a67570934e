// The function and built-in tables advance the table generation exactly
// when they change: a read, even through a table that is not const, must
// leave every call site's remembered resolution valid.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vm/tracked_maps.h"
#include "vm_test_support.h"

using namespace vm_test;

namespace {

struct Case {
    const char* what;
    std::function<void()> action;
    bool changes;
};

void expectGenerations(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const uint64_t before = tableGeneration();
        c.action();
        if (c.changes) {
            EXPECT_GT(tableGeneration(), before) << c.what;
        } else {
            EXPECT_EQ(tableGeneration(), before) << c.what;
        }
    }
}

TEST(GenerationMap, ReadsLeaveTheGenerationAndChangesAdvanceIt) {
    GenerationMap<std::string, int> map;  // deliberately not const
    map["a"] = 1;
    int sum = 0;
    expectGenerations({
        {"find", [&] { sum += map.find("a")->second; }, false},
        {"find of a missing key", [&] { sum += map.find("z") == map.end(); }, false},
        {"at", [&] { sum += map.at("a"); }, false},
        {"count", [&] { sum += static_cast<int>(map.count("a")); }, false},
        {"iteration", [&] { for (const auto& [k, v] : map) sum += v; }, false},
        {"size and empty", [&] { sum += static_cast<int>(map.size()) + map.empty(); }, false},
        {"edit of a missing key", [&] { EXPECT_EQ(map.edit("z"), nullptr); }, false},
        {"erase of a missing key", [&] { EXPECT_EQ(map.erase("z"), 0u); }, false},
        {"insertion", [&] { map["b"] = 2; }, true},
        {"assignment through []", [&] { map["a"] = 3; }, true},
        {"edit", [&] { *map.edit("a") += 1; }, true},
        {"erase", [&] { EXPECT_EQ(map.erase("a"), 1u); }, true},
    });
    EXPECT_EQ(map.count("a"), 0u);
    EXPECT_EQ(map.at("b"), 2);
    EXPECT_GT(sum, 0);
}

TEST(GenerationMap, TheInterpretersReadsKeepItsCallSitesAndItsChangesRenewThem) {
    VM vm{&registerAllBuiltins};
    loadDictionary(vm, "f { 1 }\ng : nonoverload { 2 }\nh { 3 }", "dic/a.dic");
    const int32_t unused = vm.beginSource("dic/empty.dic");
    std::string options;
    expectGenerations({
        {"call of a built-in", [&] { vm.callBuiltin("STRLEN", {Value("abc")}); }, false},
        {"call of a function", [&] { EXPECT_EQ(vm.execute("f", {}).asString(), "1"); }, false},
        {"hasFunction", [&] { EXPECT_TRUE(vm.hasFunction("f")); }, false},
        {"hasBuiltin", [&] { EXPECT_TRUE(vm.hasBuiltin("STRLEN")); }, false},
        {"functionInfo", [&] { EXPECT_TRUE(vm.functionInfo("g")); }, false},
        {"funcDeclRead", [&] { EXPECT_TRUE(vm.funcDeclRead("g", options)); }, false},
        {"name lists", [&] { vm.enabledFunctionNames(), vm.builtinNames(); }, false},
        {"funcDeclWrite of a missing name", [&] { EXPECT_FALSE(vm.funcDeclWrite("x", "")); }, false},
        {"funcDeclErase of a missing name", [&] { EXPECT_FALSE(vm.funcDeclErase("x")); }, false},
        {"unloadSource of a source without functions", [&] { vm.unloadSource(unused); }, false},
        {"undefFunction", [&] { EXPECT_TRUE(vm.undefFunction("h")); }, true},
        {"undefFunction of a disabled function", [&] { EXPECT_FALSE(vm.undefFunction("h")); }, false},
        {"registerFunction", [&] { loadDictionary(vm, "f { 4 }", "dic/b.dic"); }, true},
        {"funcDeclWrite", [&] { EXPECT_TRUE(vm.funcDeclWrite("g", "array")); }, true},
        {"funcDeclErase", [&] { EXPECT_TRUE(vm.funcDeclErase("g")); }, true},
        {"unloadSource", [&] { vm.unloadSource(vm.findSource("b.dic")); }, true},
    });
    EXPECT_EQ(vm.execute("f", {}).asString(), "1");
}

}  // namespace
