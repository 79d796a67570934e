// The last-error numbers of the string, number, array, hash and
// miscellaneous text built-ins: only the hash built-ins, IHASH and
// PARSEHEADER set one, and no success ever resets it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins/builtin_args.h"
#include "builtins/registry.h"
#include "vm/vm.h"

namespace {

// One failing call: the built-in's name, its arguments, the lastError code expected afterwards,
// and whether the call should answer void.
struct Failure {
    const char* name;
    std::vector<Value> args;
    int32_t code;
    bool answersVoid;
};

// A one-entry dict mapping "k" to 1, used wherever a valid hash argument is needed.
Value hash() {
    return Value(Value::Dict{{"k", Value(1)}});
}

// HASH_EXIST takes the key first and the hash second. Passing the hash first, or a non-hash
// second, is therefore a wrong kind, while a single argument counts as missing.
TEST(TextFamilyErrors, FailuresSetTheirCodes) {
    const Failure failures[] = {
        {"HASH_EXIST", {}, BuiltinError::kMissingArgument, true},
        {"HASH_EXIST", {Value("k")}, BuiltinError::kMissingArgument, true},
        {"HASH_EXIST", {hash(), Value("k")}, BuiltinError::kWrongArgumentKind, true},
        {"HASH_EXIST", {Value("k"), Value(Value::Array{})}, BuiltinError::kWrongArgumentKind, true},
        {"HASH_SIZE", {}, BuiltinError::kMissingArgument, true},
        {"HASH_SIZE", {Value("a=1")}, BuiltinError::kWrongArgumentKind, true},
        {"HASH_KEYS", {}, BuiltinError::kMissingArgument, true},
        {"HASH_KEYS", {Value(Value::Array{Value("k")})}, BuiltinError::kWrongArgumentKind, true},
        {"HASH_VALUES", {}, BuiltinError::kMissingArgument, true},
        {"HASH_VALUES", {Value()}, BuiltinError::kWrongArgumentKind, true},
        {"PARSEHEADER", {}, BuiltinError::kMissingArgument, true},
        {"PARSEHEADER", {Value(5)}, BuiltinError::kWrongArgumentKind, true},
        {"PARSEHEADER", {hash()}, BuiltinError::kWrongArgumentKind, true},
        // An odd count still answers the hash.
        {"IHASH", {Value("a"), Value(1), Value("b")}, BuiltinError::kOddPairCount, false},
        {"IHASH", {Value("a")}, BuiltinError::kOddPairCount, false},
    };
    // A fresh VM per case keeps one case's code from showing up in the next, since a success never
    // clears lastError.
    for (const Failure& f : failures) {
        VM vm{&registerAllBuiltins};
        const Value result = vm.callBuiltin(f.name, f.args);
        // The argument count is printed because the same name appears with several argument lists.
        EXPECT_EQ(vm.lastError, f.code) << f.name << " with " << f.args.size();
        EXPECT_EQ(result.isVoid(), f.answersVoid) << f.name;
    }
}

// With ("a", 1, "b"), "a" maps to 1 and the unpaired trailing key "b" gets a void value, giving a
// dict of 2 entries.
TEST(TextFamilyErrors, AnOddPairCountKeepsTheLastKeyWithAVoidValue) {
    VM vm{&registerAllBuiltins};
    const Value h = vm.callBuiltin("IHASH", {Value("a"), Value(1), Value("b")});
    ASSERT_EQ(h.getType(), ValueType::DICT);
    ASSERT_EQ(h.asDict().size(), 2u);
    EXPECT_TRUE(h.asDict().at("b").isVoid());
    EXPECT_EQ(h.asDict().at("a").asInt64(), 1);
}

// A call without arguments sets kMissingArgument first. One VM is shared across the loop, so each
// successful call must leave that code untouched.
TEST(TextFamilyErrors, SuccessLeavesTheLastErrorAsItWas) {
    VM vm{&registerAllBuiltins};
    vm.callBuiltin("HASH_SIZE", {});
    ASSERT_EQ(vm.lastError, BuiltinError::kMissingArgument);
    const std::vector<std::pair<const char*, std::vector<Value>>> successes = {
        {"HASH_SIZE", {hash()}},           {"HASH_EXIST", {Value("k"), hash()}},
        {"HASH_KEYS", {hash()}},           {"HASH_VALUES", {hash()}},
        {"IHASH", {Value("a"), Value(1)}}, {"IHASH", {}},
        {"PARSEHEADER", {Value("A: 1")}},
    };
    // IHASH with no arguments and PARSEHEADER with one well-formed line count as successes here.
    for (const auto& [name, args] : successes) {
        vm.callBuiltin(name, args);
        EXPECT_EQ(vm.lastError, BuiltinError::kMissingArgument) << name;
    }
}

// Missing arguments, wrong kinds and out-of-range positions of every other
// built-in of these families answer their defaults without an error code.
TEST(TextFamilyErrors, OtherFailurePathsSetNoCode) {
    // text serves where a string, delimiter or search target is wanted, and array mixes an int
    // with a numeric string.
    const Value text("abc");
    const Value array(Value::Array{Value(1), Value("2")});
    const std::vector<std::pair<const char*, std::vector<Value>>> calls = {
        {"STRFORM", {}},       {"SPRINTF", {Value("%ld%q%")}}, {"STRLEN", {}},
        {"TOUPPER", {}},       {"TOLOWER", {}},                {"STRSTR", {text}},
        {"STRSTR", {text, Value("a"), Value(-1)}},             {"SUBSTR", {text}},
        {"SUBSTR", {text, Value(9)}},  {"REPLACE", {text, text}}, {"ERASE", {text}},
        {"ERASE", {text, Value(-1)}},  {"INSERT", {text, Value(1)}}, {"CUTSPACE", {}},
        {"CHR", {Value(-1), Value(999)}}, {"CHRCODE", {}},     {"RAND", {Value(-1)}},
        {"RAND", {Value(Value::Array{})}}, {"SRAND", {}},      {"TOINT", {Value("x")}},
        {"CVINT", {}},         {"TOSTR", {}},                  {"CVSTR", {hash()}},
        {"TOREAL", {Value("x")}}, {"CVREAL", {}},              {"GETTYPE", {}},
        {"SQRT", {Value(-1)}}, {"LOG", {Value(0)}},            {"LOG10", {Value(-1)}},
        {"POW", {Value(2)}},   {"ASIN", {Value(2)}},           {"ISINTSTR", {}},
        {"ISREALSTR", {hash()}}, {"BITWISE_AND", {Value(1)}},  {"BITWISE_SHIFT", {}},
        {"TOHEXSTR", {}},      {"HEXSTRTOI", {Value("zz")}},   {"HEXSTRTOI", {Value("1FFFFFFFFFFFFFFFF")}},
        {"TOBINSTR", {Value(1), Value(-1)}}, {"BINSTRTOI", {Value("2")}}, {"ARRAYSIZE", {}},
        {"SPLIT", {}},         {"ASEARCH", {text, text}},      {"ASORT", {}},
        {"ASORT", {Value(5)}}, {"ARRAYDEDUP", {text}},         {"ANY", {Value(Value::Array{})}},
        {"TRANSLATE", {text}}, {"SPLITPATH", {}},              {"GETSTRBYTES", {}},
        {"ASEARCHEX", {text, text}}, {"ASEARCHPOS", {array}},  {"GETDELIM", {}},
        {"SETDELIM", {text}},  {"GETTYPEEX", {}},              {"TOAUTO", {Value("1e5")}},
        {"CVAUTO", {}},        {"TOAUTOEX", {Value("007")}},   {"CVAUTOEX", {}},
    };
    // Each call gets its own VM, so a code left by one call cannot be mistaken for another's.
    for (const auto& [name, args] : calls) {
        VM vm{&registerAllBuiltins};
        // ASSERT stops at the first name the registry lacks, which keeps an unregistered name from
        // being counted as setting no code.
        ASSERT_TRUE(vm.builtins.count(name)) << name;
        vm.callBuiltin(name, args);
        EXPECT_EQ(vm.lastError, 0) << name;
    }
}

// Each alias is checked against its target on the same inputs, comparing both the type and the
// string form of the answers.
TEST(TextFamilyErrors, AliasesAnswerAsTheirTargets) {
    VM vm{&registerAllBuiltins};
    const std::vector<Value> args{Value("%05.1f|%s"), Value(3.14159), Value("1.50")};
    const std::pair<const char*, const char*> aliases[] = {
        {"SPRINTF", "STRFORM"}, {"CVINT", "TOINT"},   {"CVSTR", "TOSTR"},
        {"CVREAL", "TOREAL"},   {"CVAUTO", "TOAUTO"}, {"CVAUTOEX", "TOAUTOEX"},
    };
    for (const auto& [alias, target] : aliases) {
        for (size_t i = 0; i < args.size(); ++i) {
            // from is the suffix starting at i. i = 0 gives the format string and both values, i =
            // 1 starts at 3.14159, and i = 2 holds only "1.50". Each pair therefore sees a format,
            // a real and a string as its first argument.
            const std::vector<Value> from(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            const Value a = vm.callBuiltin(alias, from);
            const Value b = vm.callBuiltin(target, from);
            EXPECT_EQ(a.getType(), b.getType()) << alias;
            EXPECT_EQ(a.asString(), b.asString()) << alias;
        }
    }
}

}  // namespace
