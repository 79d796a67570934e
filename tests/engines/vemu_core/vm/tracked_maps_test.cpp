// The function and built-in tables advance the table generation exactly
// when they change: a read, even through a table that is not const, must
// leave every call site's remembered resolution valid. The globals' table
// renews its serial whenever an entry may go, and offers no way around it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "vm/tracked_maps.h"
#include "vm_test_support.h"

using namespace vm_test;

namespace {

// One step of a generation check: a label for failure messages, the step, and whether the step
// must advance the table generation.
struct Case {
    const char* what;
    std::function<void()> action;
    bool changes;
};

// Runs the cases in order and reads the generation before and after each one. A changing step only
// has to raise it, by any amount. Any other step must leave it exactly equal. The steps share one
// map, so their order matters.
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
    // The reads below therefore resolve to the map's non-const overloads.
    GenerationMap<std::string, int> map;  // deliberately not const
    map["a"] = 1;
    int sum = 0;
    // edit and erase of a missing key return nullptr and 0 and count as reads. The four changes
    // insert "b", reassign "a", edit "a" and finally erase "a".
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
    // The changes really happened and did not only move the counter: "a" is gone and "b" still
    // holds 2.
    EXPECT_EQ(map.count("a"), 0u);
    EXPECT_EQ(map.at("b"), 2);
    // sum collects the reads' results so they are used; with "a" at 1 it ends positive.
    EXPECT_GT(sum, 0);
}

// The same rule as seen through the VM. Calls, lookups, name lists and edits of missing
// declarations leave the generation alone. Undefining, registering, redeclaring and unloading
// functions advance it.
TEST(GenerationMap, TheInterpretersReadsKeepItsCallSitesAndItsChangesRenewThem) {
    VM vm{&registerAllBuiltins};
    loadDictionary(vm, "f { 1 }\ng : nonoverload { 2 }\nh { 3 }", "dic/a.dic");
    // A source with no functions, so unloading it later removes nothing.
    const int32_t unused = vm.beginSource("dic/empty.dic");
    std::string options;
    // The order matters here. "h" is undefined first, so the second undefFunction finds it
    // disabled and returns false. b.dic registers another "f", and the last step unloads b.dic
    // again.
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
    // Once b.dic is unloaded, "f" must again answer "1", its definition from a.dic.
    EXPECT_EQ(vm.execute("f", {}).asString(), "1");
}

// Ways a std::map offers to remove entries; a SerialMap must offer none of
// them, since none would renew the serial.
template <class M>
concept CanExtract = requires(M& m) { m.extract(std::string()); };
template <class M>
concept CanMerge = requires(M& m, M& other) { m.merge(other); };
template <class M>
concept CanSwap = requires(M& m, M& other) { m.swap(other); };
template <class M>
concept CanEraseAt = requires(M& m) { m.erase(m.begin()); };
// Asks whether std::erase_if accepts the map with a predicate that removes every entry.
template <class M>
concept CanEraseIf = requires(M& m) { std::erase_if(m, [](const auto&) { return true; }); };

using Globals = SerialMap<int>;
// Globals is neither derived from std::map nor convertible to a reference to one, so std::map's
// members cannot be reached through it.
static_assert(!std::is_base_of_v<std::map<std::string, int>, Globals>);
static_assert(!std::is_convertible_v<Globals&, std::map<std::string, int>&>);
// Whole-table copies and moves are ruled out, along with the removals checked below.
static_assert(!std::is_copy_constructible_v<Globals> && !std::is_copy_assignable_v<Globals>);
static_assert(!std::is_move_constructible_v<Globals> && !std::is_move_assignable_v<Globals>);
static_assert(!CanExtract<Globals> && !CanMerge<Globals> && !CanSwap<Globals>);
static_assert(!CanEraseAt<Globals> && !CanEraseIf<Globals>);
// The checks themselves see these ways on a std::map.
static_assert(CanExtract<std::map<std::string, int>> && CanMerge<std::map<std::string, int>>);
// With the line above, this shows that four of the concepts can be true. The negative checks on
// Globals therefore do not pass merely because a requires-expression fits no type.
static_assert(CanEraseAt<std::map<std::string, int>> && CanEraseIf<std::map<std::string, int>>);

// Steps that keep the serial must also keep the entry of "a" at the same address.
TEST(SerialMap, WhatMayRemoveAnEntryRenewsTheSerialAndNothingElseDoes) {
    Globals map;  // deliberately not const
    map["a"] = 1;
    // Address of the value of "a", compared after every step that keeps the serial.
    const int* placeOfA = &map.find("a")->second;
    int sum = 0;
    struct SerialCase {
        const char* what;
        std::function<void()> action;
        bool renews;
    };
    // Value edits, insertion and a failed erase come first. The erase of "b" and the clear that
    // empties the map come last.
    const std::vector<SerialCase> cases = {
        {"find", [&] { sum += map.find("a")->second; }, false},
        {"count, size and empty", [&] { sum += map.count("a") + map.size() + map.empty(); }, false},
        {"iteration", [&] { for (const auto& [k, v] : map) sum += v; }, false},
        {"a value changed through find", [&] { map.find("a")->second = 5; }, false},
        {"a value changed through []", [&] { map["a"] += 1; }, false},
        {"insertion", [&] { map["b"] = 2; }, false},
        {"erase of a missing name", [&] { EXPECT_EQ(map.erase("z"), 0u); }, false},
        {"erase", [&] { EXPECT_EQ(map.erase("b"), 1u); }, true},
        {"clear", [&] { map.clear(); }, true},
    };
    for (const SerialCase& c : cases) {
        const uint64_t before = map.serial();
        // Taken before the step, so the address check runs only when "a" existed beforehand.
        const bool hadA = map.count("a") != 0;
        c.action();
        if (c.renews) {
            EXPECT_NE(map.serial(), before) << c.what;
        } else {
            EXPECT_EQ(map.serial(), before) << c.what;
            if (hadA) {
                EXPECT_EQ(&map.find("a")->second, placeOfA) << c.what;
            }
        }
    }
    // clear removed "a" along with everything else.
    EXPECT_TRUE(map.empty());
    EXPECT_GT(sum, 0);
    // Serials are never shared, not even by tables made one after the other.
    Globals other;
    EXPECT_NE(other.serial(), map.serial());
}

}  // namespace
