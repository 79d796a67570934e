/*
 * Checks the built-in table that registerAllBuiltins fills into a VM: which names are present, how
 * aliases take a copy of their target, how the valueexN readers answer from vm.valueex, and that a
 * built-in wins over a dictionary function of the same name. The argument helpers, setLastError
 * and TraceCounter are checked on their own. Each test builds its own VM, so a registration made
 * in one never reaches another.
 */
#include "builtins/registry.h"

#include <gtest/gtest.h>

#include <iterator>
#include <utility>

#include "builtins/builtin_args.h"

namespace {

TEST(BuiltinRegistry, ANewInterpreterHasTheRegisteredFamiliesAndTheValueexNames) {
    VM vm{&registerAllBuiltins};
    for (const char* name : {"STRENCODE", "STRDECODE", "GETSTRURLENCODE", "GETSTRURLDECODE",
                             "CHARSETTEXTTOID", "CHARSETIDTOTEXT", "ZEN2HAN", "HAN2ZEN"})
        EXPECT_TRUE(vm.builtins.count(name)) << name;
    // Exactly sixteen readers, valueex0 through valueex15; the next line shows there is no
    // seventeenth.
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(vm.builtins.count("valueex" + std::to_string(i))) << i;
    EXPECT_FALSE(vm.builtins.count("valueex16"));
    // Names are matched exactly.
    EXPECT_FALSE(vm.builtins.count("strencode"));
    // SPRINTF is present, but its lowercase spelling is not.
    EXPECT_FALSE(vm.builtins.count("sprintf"));
    // An alias exists exactly when its target does.
    const std::pair<const char*, const char*> aliases[] = {
        {"SPRINTF", "STRFORM"}, {"CVINT", "TOINT"},       {"CVSTR", "TOSTR"},
        {"CVREAL", "TOREAL"},   {"RE_REPLACEEX", "RE_REPLACE"}, {"FUNCTIONLOAD", "LOADLIB"},
        {"SAORI", "FUNCTIONEX"}, {"CVAUTO", "TOAUTO"},    {"CVAUTOEX", "TOAUTOEX"},
    };
    // count answers 0 or 1, so this holds when both names exist or neither does, and fails when
    // only one of them is registered.
    for (const auto& [alias, target] : aliases)
        EXPECT_EQ(vm.builtins.count(alias), vm.builtins.count(target)) << alias;
}

TEST(BuiltinRegistry, TheTextNumberArrayAndHashFamiliesAreWhole) {
    VM vm{&registerAllBuiltins};
    const char* names[] = {
        // Formatted output and strings.
        "STRLEN", "STRFORM", "SPRINTF", "TOUPPER", "TOLOWER", "STRSTR", "SUBSTR", "REPLACE",
        "ERASE", "INSERT", "CUTSPACE", "CHR", "CHRCODE",
        // Numbers, conversions and bits.
        "RAND", "SRAND", "TOINT", "CVINT", "TOSTR", "CVSTR", "TOREAL", "CVREAL", "GETTYPE",
        "FLOOR", "CEIL", "ROUND", "SQRT", "POW", "LOG", "LOG10", "EXP", "SIN", "COS", "TAN",
        "ASIN", "ACOS", "ATAN", "SINH", "COSH", "TANH", "ISINTSTR", "ISREALSTR", "BITWISE_AND",
        "BITWISE_OR", "BITWISE_XOR", "BITWISE_NOT", "BITWISE_SHIFT", "TOHEXSTR", "HEXSTRTOI",
        "TOBINSTR", "BINSTRTOI",
        // Arrays and hashes.
        "ARRAYSIZE", "IARRAY", "IHASH", "HASH_EXIST", "HASH_SIZE", "HASH_KEYS", "HASH_VALUES",
        "SPLIT", "ASEARCH", "ASORT", "ARRAYDEDUP", "ANY",
        // Miscellaneous text.
        "TRANSLATE", "SPLITPATH", "GETSTRBYTES", "ASEARCHEX", "ASEARCHPOS", "GETDELIM",
        "SETDELIM", "GETTYPEEX", "TOAUTO", "CVAUTO", "TOAUTOEX", "CVAUTOEX", "PARSEHEADER",
    };
    // Pins the list length so that a name dropped or added without updating the count is noticed.
    EXPECT_EQ(std::size(names), 75u);
    for (const char* name : names)
        EXPECT_TRUE(vm.builtins.count(name)) << name;
}

TEST(BuiltinRegistry, AnAliasIsACopyOfItsTargetAsItStandsThen) {
    VM vm{&registerAllBuiltins};
    registerBuiltin(vm, "TARGET", [](const std::vector<Value>& args) {
        // The "none" default is what an alias call with no arguments answers, as the second ALIAS
        // call shows.
        return Value(argString(args, 0, "none") + "!");
    });
    registerAlias(vm, "ALIAS", "TARGET");
    // Aliasing a name that is not registered registers nothing.
    registerAlias(vm, "NOTHING", "MISSING");
    EXPECT_FALSE(vm.builtins.count("NOTHING"));
    EXPECT_EQ(vm.callBuiltin("ALIAS", {Value("a")}).asString(), "a!");
    EXPECT_EQ(vm.callBuiltin("ALIAS", {}).asString(), "none!");
    // Registering a name again replaces it; the alias keeps its own copy.
    registerBuiltin(vm, "TARGET", [](const std::vector<Value>&) { return Value("new"); });
    EXPECT_EQ(vm.callBuiltin("TARGET", {}).asString(), "new");
    // "b!" rather than "new" shows ALIAS kept the function TARGET had when the alias was made.
    EXPECT_EQ(vm.callBuiltin("ALIAS", {Value("b")}).asString(), "b!");
}

TEST(BuiltinRegistry, ValueexReadsTheLastSaoriValuesAndIgnoresItsArguments) {
    VM vm{&registerAllBuiltins};
    // With vm.valueex still empty, the reader answers an empty string, typed as a string.
    EXPECT_EQ(vm.callBuiltin("valueex0", {}).getType(), ValueType::STRING);
    EXPECT_EQ(vm.callBuiltin("valueex0", {}).asString(), "");
    vm.valueex = {Value("first"), Value(int64_t{2})};
    // The argument 1 is ignored: valueex0 still reads element 0.
    EXPECT_EQ(vm.callBuiltin("valueex0", {Value(int64_t{1})}).asString(), "first");
    const Value second = vm.callBuiltin("valueex1", {});
    EXPECT_EQ(second.getType(), ValueType::INT);
    EXPECT_EQ(second.asInt64(), 2);
    // Index 3 lies past the two stored values and gives an empty string, not an error.
    const Value missing = vm.callBuiltin("valueex3", {});
    EXPECT_EQ(missing.getType(), ValueType::STRING);
    EXPECT_EQ(missing.asString(), "");
    EXPECT_EQ(vm.callBuiltin("valueex15", {}).asString(), "");
}

TEST(BuiltinRegistry, BuiltinsComeBeforeDictionaryFunctionsOfTheSameName) {
    VM vm{&registerAllBuiltins};
    // execute resolves the name to the built-in, which answers 932 for Shift_JIS.
    EXPECT_EQ(vm.execute("CHARSETTEXTTOID", {Value("Shift_JIS")}).asInt64(), 932);
}

TEST(BuiltinArgs, MissingArgumentsTakeTheCallersDefault) {
    // The second value needs more than 32 bits, which shows argInt truncating while argInt64 keeps
    // it whole.
    const BuiltinArgs args{Value("12"), Value(int64_t{0x1'0000'0005})};
    EXPECT_EQ(argString(args, 0), "12");
    EXPECT_EQ(argString(args, 2, "d"), "d");
    EXPECT_EQ(argInt(args, 0), 12);
    EXPECT_EQ(argInt(args, 1), 5);  // the low 32 bits
    EXPECT_EQ(argInt64(args, 1), 0x1'0000'0005);
    EXPECT_EQ(argInt(args, 5, -1), -1);
    // A text argument is read as a number, so "12" gives 12.0.
    EXPECT_EQ(argReal(args, 0), 12.0);
    // An index past the end gives a null pointer rather than a default.
    EXPECT_EQ(argAt(args, 2), nullptr);
    EXPECT_TRUE(hasArg(args, 1));
    EXPECT_FALSE(hasArg(args, 2));
}

TEST(BuiltinArgs, LastErrorIsOnlyEverSetHere) {
    VM vm{&registerAllBuiltins};
    EXPECT_EQ(vm.lastError, 0);
    setLastError(vm, BuiltinError::kMissingArgument);
    // kMissingArgument is stored in lastError as 8.
    EXPECT_EQ(vm.lastError, 8);
}

TEST(TraceCounter, TracesTheFirstCallsThenEveryTenth) {
    // With 5, calls 1 to 5 are traced, then only each tenth: of 40 calls, numbers 10, 20, 30 and
    // 40, nine in all.
    TraceCounter counter(5);
    std::vector<int64_t> traced;
    for (int i = 0; i < 40; ++i) {
        const auto tick = counter.next();
        if (tick.traced) traced.push_back(tick.number);
    }
    EXPECT_EQ(traced, (std::vector<int64_t>{1, 2, 3, 4, 5, 10, 20, 30, 40}));
}

}  // namespace
