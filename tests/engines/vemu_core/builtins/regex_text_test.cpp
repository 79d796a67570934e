// Texts given to the regular-expression built-ins are never refused:
// malformed UTF-8 is read byte by byte, each stray byte one code point that
// comes back in its two-byte UTF-8 form; and a replacement the engine fails
// on answers the very value it was given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins/registry.h"
#include "vm/vm.h"

namespace {

std::vector<std::string> texts(const Value& array) {
    std::vector<std::string> out;
    for (const Value& v : array.asArray())
        out.push_back(v.asString());
    return out;
}

TEST(RegexText, StrayBytesAreCodePointsOfTheirOwnValue) {
    VM vm{&registerAllBuiltins};
    // "\xff" and the cut-off sequence "\xe3\x81" are one code point per byte.
    ASSERT_EQ(vm.callBuiltin("RE_SEARCH", {Value("a\xff" "b\xe3\x81"), Value("\xff.")}).asInt(), 1);
    EXPECT_EQ(texts(vm.callBuiltin("RE_GETSTR", {})), std::vector<std::string>{"\xc3\xbf" "b"});
    EXPECT_EQ(vm.callBuiltin("RE_GETPOS", {}).arrayGet(0).asInt64(), 1);
    EXPECT_EQ(vm.callBuiltin("RE_GREP", {Value("a\xff" "b\xe3\x81"), Value(".")}).asInt64(), 5);
    EXPECT_EQ(vm.callBuiltin("RE_REPLACE", {Value("x\x80y"), Value("\x80"), Value("[$&]")}).asString(),
              "x[\xc2\x80]y");
    EXPECT_EQ(texts(vm.callBuiltin("RE_SPLIT", {Value("a\xfe" "b"), Value("\xfe")})),
              (std::vector<std::string>{"a", "b"}));
}

TEST(RegexText, AFailedReplaceAnswersItsFirstArgumentItself) {
    VM vm{&registerAllBuiltins};
    for (const Value& given : {Value(42), Value(2.5), Value(), Value("a(")}) {
        const Value result = vm.callBuiltin("RE_REPLACE", {given, Value("("), Value("x")});
        EXPECT_EQ(result.getType(), given.getType());
        EXPECT_EQ(result.asString(), given.asString());
    }
    const Value array(Value::Array{Value("a("), Value(1)});
    for (const char* name : {"RE_REPLACE", "RE_REPLACEEX"})
        EXPECT_TRUE(vm.callBuiltin(name, {array, Value("("), Value("x")}).sharesStorageWith(array));
}

}  // namespace
