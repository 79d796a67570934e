/*
 * Tests the VM's table of function declarations: how declarations under one name accumulate or
 * replace each other, and which source id and order each one records. It also covers unloading a
 * source and finding a source by file name, disabling names, and reading, writing and erasing
 * declaration options. The depth limit setter and initial state are checked too. fn builds a
 * declaration node with an empty body and the given options text.
 */
#include <gtest/gtest.h>

#include "builtins/registry.h"
#include "vm_test_support.h"

using namespace vm_test;

namespace {

std::shared_ptr<AST::FunctionNode> fn(const std::string& name, const std::string& options = "") {
    auto node = std::make_shared<AST::FunctionNode>(name, AST::NodeList{});
    node->options = options;
    return node;
}

// Uses find, not operator[], so counting an absent name gives 0 without adding it to the map.
size_t declCount(const VM& vm, const std::string& name) {
    const auto it = vm.functions.find(name);
    return it == vm.functions.end() ? 0 : it->second.size();
}

}  // namespace

// Plain declarations accumulate. A nonoverload declaration clears the earlier ones, and a later
// plain declaration replaces a lone nonoverload one.
TEST(FunctionTable, NonoverloadReplacesEarlierAndIsReplacedByLater) {
    VM vm{&registerAllBuiltins};
    vm.registerFunction("f", fn("f"));
    vm.registerFunction("f", fn("f"));
    EXPECT_EQ(declCount(vm, "f"), 2u);
    const auto lone = fn("f", "nonoverload");
    vm.registerFunction("f", lone);
    ASSERT_EQ(declCount(vm, "f"), 1u);
    EXPECT_EQ(vm.functions["f"][0].node, lone);
    EXPECT_TRUE(vm.functions["f"][0].nonoverload);
    const auto plain = fn("f");
    vm.registerFunction("f", plain);
    ASSERT_EQ(declCount(vm, "f"), 1u);
    EXPECT_EQ(vm.functions["f"][0].node, plain);
}

// Source ids start at 1 and rise with each beginSource, and each declaration records the current
// id and a counter that runs across sources. The when option sets the when flag, and a null node
// is still registered.
TEST(FunctionTable, DeclarationsCarrySourceOrderAndFlags) {
    VM vm{&registerAllBuiltins};
    EXPECT_EQ(vm.beginSource("a.dic"), 1);
    vm.registerFunction("f", fn("f", "when array"));
    EXPECT_EQ(vm.beginSource(""), 2);
    vm.registerFunction("g", nullptr);
    const VM::FunctionDecl& f = vm.functions["f"][0];
    EXPECT_EQ(f.sourceId, 1);
    EXPECT_EQ(f.order, 0);
    EXPECT_TRUE(f.enabled);
    EXPECT_TRUE(f.when);
    EXPECT_FALSE(f.nonoverload);
    const VM::FunctionDecl& g = vm.functions["g"][0];
    EXPECT_EQ(g.sourceId, 2);
    EXPECT_EQ(g.order, 1);
    EXPECT_EQ(vm.sourcePaths.count(2), 0u);  // an empty path is not recorded
}

// Unloading removes that source's declarations, drops names left with none and forgets its path.
// Id 0 is ignored.
TEST(FunctionTable, UnloadSourceRemovesItsDeclarationsAndEmptyNames) {
    VM vm{&registerAllBuiltins};
    const int32_t a = vm.beginSource("a.dic");
    vm.registerFunction("shared", fn("shared"));
    vm.registerFunction("onlyA", fn("onlyA"));
    const int32_t b = vm.beginSource("b.dic");
    vm.registerFunction("shared", fn("shared"));
    vm.unloadSource(0);  // ignored
    EXPECT_EQ(declCount(vm, "shared"), 2u);
    vm.unloadSource(a);
    EXPECT_EQ(declCount(vm, "shared"), 1u);
    EXPECT_EQ(vm.functions["shared"][0].sourceId, b);
    EXPECT_EQ(vm.functions.count("onlyA"), 0u);
    EXPECT_FALSE(vm.hasFunction("onlyA"));
    EXPECT_EQ(vm.findSource("a.dic"), -1);
    EXPECT_EQ(vm.beginSource("c.dic"), 3);  // ids are never reused
}

TEST(FunctionTable, FindSourceComparesFileNamesLowestIdFirst) {
    VM vm{&registerAllBuiltins};
    vm.beginSource("C:\\ghost\\dic\\a.txt");
    vm.beginSource("/other/a.txt");
    vm.beginSource("/x/b.txt");
    EXPECT_EQ(vm.findSource("somewhere/a.txt"), 1);
    EXPECT_EQ(vm.findSource("b.txt"), 3);
    EXPECT_EQ(vm.findSource("z\\b.txt"), 3);
    EXPECT_EQ(vm.findSource("c.txt"), -1);
    EXPECT_EQ(vm.findSource(""), -1);
}

// undefFunction returns true only when it disabled something, so a repeat call and an unknown name
// both return false.
TEST(FunctionTable, UndefineDisablesEveryDeclarationOnce) {
    VM vm{&registerAllBuiltins};
    vm.registerFunction("f", fn("f"));
    vm.registerFunction("f", fn("f"));
    EXPECT_TRUE(vm.hasFunction("f"));
    EXPECT_TRUE(vm.undefFunction("f"));
    EXPECT_FALSE(vm.undefFunction("f"));
    EXPECT_FALSE(vm.hasFunction("f"));
    EXPECT_EQ(declCount(vm, "f"), 2u);  // disabled declarations stay
    EXPECT_FALSE(vm.undefFunction("missing"));
}

// funcDeclRead leaves its output unchanged on failure and reports the first declaration's options.
// funcDeclWrite rewrites the first declaration's options and its flags.
TEST(FunctionTable, DeclarationOptionsReadWriteErase) {
    VM vm{&registerAllBuiltins};
    std::string options = "untouched";
    EXPECT_FALSE(vm.funcDeclRead("f", options));
    EXPECT_EQ(options, "untouched");
    vm.registerFunction("f", fn("f", "array"));
    vm.registerFunction("f", fn("f"));
    vm.registerFunction("f", fn("f"));
    EXPECT_TRUE(vm.funcDeclRead("f", options));
    EXPECT_EQ(options, "array");
    EXPECT_TRUE(vm.funcDeclWrite("f", "nonoverload when"));
    EXPECT_EQ(declCount(vm, "f"), 3u);  // writing does not empty the list
    EXPECT_TRUE(vm.functions["f"][0].nonoverload);
    EXPECT_TRUE(vm.functions["f"][0].when);
    EXPECT_EQ(vm.functions["f"][0].node->options, "nonoverload when");
    EXPECT_FALSE(vm.funcDeclWrite("g", "x"));
    EXPECT_TRUE(vm.funcDeclErase("f"));
    EXPECT_FALSE(vm.funcDeclErase("f"));
    EXPECT_FALSE(vm.hasFunction("f"));
}

// Negative values reset the limit to 32 and 1 becomes 2, while 0 and values from 2 up are stored
// as given.
TEST(FunctionTable, MaxFunctionDepthSetter) {
    VM vm{&registerAllBuiltins};
    EXPECT_EQ(vm.maxFunctionDepth(), 32);
    const std::vector<std::pair<int32_t, int32_t>> cases = {
        {-5, 32}, {1, 2}, {0, 0}, {2, 2}, {100, 100}};
    for (const auto& [given, stored] : cases) {
        vm.setMaxFunctionDepth(given);
        EXPECT_EQ(vm.maxFunctionDepth(), stored) << given;
    }
}

TEST(FunctionTable, InitialState) {
    VM vm{&registerAllBuiltins};
    EXPECT_EQ(vm.lastError, 0);
    EXPECT_EQ(vm.lastSelectIndex, -1);
    EXPECT_EQ(vm.lastOutputCount, 0);
    EXPECT_EQ(vm.fileCharset, 1);
    EXPECT_EQ(vm.defaultDelimiter, ",");
    EXPECT_EQ(vm.callDepth, 0);
    EXPECT_EQ(vm.functionDepthLimit, 32);
    EXPECT_EQ(vm.callback, nullptr);
}
