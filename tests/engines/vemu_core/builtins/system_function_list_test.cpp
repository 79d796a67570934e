// GETSYSTEMFUNCLIST against the complete table of built-in names: the names
// registered (order, nothing unknown) and the whole list, every family
// registered.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "builtins/registry.h"
#include "vm/vm.h"

namespace {

// Every built-in name, family by family.
std::vector<std::string> allBuiltinNames() {
    // One family per group of lines.
    // clang-format off
    std::vector<std::string> names = {
        // Formatted output and strings.
        "STRLEN", "STRFORM", "SPRINTF", "TOUPPER", "TOLOWER", "STRSTR", "SUBSTR", "REPLACE",
        "ERASE", "INSERT", "CUTSPACE", "CHR", "CHRCODE",
        // Numbers, conversions and bits.
        "RAND", "SRAND", "TOINT", "CVINT", "TOSTR", "CVSTR", "TOREAL", "CVREAL", "GETTYPE", "FLOOR",
        "CEIL", "ROUND", "SQRT", "POW", "LOG", "LOG10", "EXP", "SIN", "COS", "TAN", "ASIN", "ACOS",
        "ATAN", "SINH", "COSH", "TANH", "ISINTSTR", "ISREALSTR", "BITWISE_AND", "BITWISE_OR",
        "BITWISE_XOR", "BITWISE_NOT", "BITWISE_SHIFT", "TOHEXSTR", "HEXSTRTOI", "TOBINSTR",
        "BINSTRTOI",
        // Arrays and hashes.
        "ARRAYSIZE", "IARRAY", "IHASH", "HASH_EXIST", "HASH_SIZE", "HASH_KEYS", "HASH_VALUES",
        "SPLIT", "ASEARCH", "ASORT", "ARRAYDEDUP", "ANY",
        // Evaluation and introspection.
        "GETTIME", "ISVAR", "ISFUNC", "EVAL", "E.EvalEmbedValue", "ERASEVAR", "GETFUNCLIST",
        "GETVARLIST", "GETSYSTEMFUNCLIST", "GETTICKCOUNT", "GETSECCOUNT", "GETENV",
        // JSON.
        "PARSEJSON", "DUMPJSON", "FREADJSON", "FWRITEJSON",
        // File handles.
        "FOPEN", "FCLOSE", "FREAD", "FWRITE", "FSEEK", "FTELL", "FCHARSET", "FREADBIN", "FWRITEBIN",
        "FREADENCODE", "FWRITEDECODE",
        // File-system operations.
        "FWRITE2", "FSIZE", "FENUM", "FCOPY", "FMOVE", "FDEL", "FRENAME", "MKDIR", "RMDIR",
        "FATTRIB", "FDIGEST",
        // Regular expressions.
        "RE_SEARCH", "RE_MATCH", "RE_GREP", "RE_GETSTR", "RE_GETPOS", "RE_GETLEN", "RE_OPTION",
        "RE_REPLACE", "RE_REPLACEEX", "RE_SPLIT", "RE_ASEARCH", "RE_ASEARCHEX",
        // Charsets and text encodings.
        "STRENCODE", "STRDECODE", "GETSTRURLENCODE", "GETSTRURLDECODE", "CHARSETTEXTTOID",
        "CHARSETIDTOTEXT", "ZEN2HAN", "HAN2ZEN",
        // Digests.
        "STRDIGEST",
        // Variable persistence.
        "SAVEVAR", "RESTOREVAR", "DUMPVAR", "REGISTERTEMPVAR", "UNREGISTERTEMPVAR",
        // Host-facing.
        "EXECUTE", "EXECUTE_WAIT", "READFMO", "GETMEMINFO", "SLEEP", "LOGGING", "DICLOAD",
        "DICUNLOAD", "SETTAMAHWND", "LICENSE", "GETSETTING", "SETSETTING",
        // SAORI modules.
        "LOADLIB", "FUNCTIONLOAD", "UNLOADLIB", "REQUESTLIB", "CHARSETLIB", "CHARSETLIBEX",
        "valueex", "FUNCTIONEX", "SAORI",
        // Interpreter introspection.
        "LETTONAME", "LSO", "ISEVALUABLE", "UNDEFFUNC", "GETLASTERROR", "SETLASTERROR",
        "GETERRORLOG", "CLEARERRORLOG", "GETCALLSTACK", "GETFUNCINFO", "ISGLOBALDEFINE",
        "SETGLOBALDEFINE", "UNDEFGLOBALDEFINE", "PROCESSGLOBALDEFINE", "APPEND_RUNTIME_DIC",
        "FUNCDECL_READ", "FUNCDECL_WRITE", "FUNCDECL_ERASE", "OUTPUTNUM", "EmBeD_HiStOrY",
        // Miscellaneous text.
        "TRANSLATE", "SPLITPATH", "GETSTRBYTES", "ASEARCHEX", "ASEARCHPOS", "GETDELIM", "SETDELIM",
        "GETTYPEEX", "TOAUTO", "CVAUTO", "TOAUTOEX", "CVAUTOEX", "PARSEHEADER",
    };
    // clang-format on
    for (int i = 0; i < 16; ++i)
        names.push_back("valueex" + std::to_string(i));
    // The list is in byte order of the names.
    std::sort(names.begin(), names.end());
    // std::string compares by byte, so every uppercase name sorts before any lowercase one and
    // numbers sort as text. E.EvalEmbedValue lands before ERASE because '.' is below 'R', and
    // valueex10 comes before valueex2.
    return names;
}

// Calls GETSYSTEMFUNCLIST straight through the VM and flattens its answer to strings. The answer
// is taken to be an array of strings, since asArray and asString are applied without a type check.
std::vector<std::string> systemFunctionList(VM& vm) {
    const Value list = vm.callBuiltin("GETSYSTEMFUNCLIST", {Value("ignored")});
    std::vector<std::string> names;
    for (const Value& v : list.asArray())
        names.push_back(v.asString());
    return names;
}

// Pins the reference table itself, so the registry tests below compare against a known list.
TEST(SystemFunctionList, TheTableHas196DistinctNamesInByteOrder) {
    const std::vector<std::string> all = allBuiltinNames();
    // A size of 196 for both the vector and the set built from it means that no name appears
    // twice.
    EXPECT_EQ(all.size(), 196u);
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 196u);
    const std::vector<std::string> head(all.begin(), all.begin() + 4);
    EXPECT_EQ(head, (std::vector<std::string>{"ACOS", "ANY", "APPEND_RUNTIME_DIC", "ARRAYDEDUP"}));
    // at returns an iterator into the sorted table, so at(x) + 1 == at(y) checks that y
    // immediately follows x. This fixes both the punctuation case and the
    // uppercase-before-lowercase case.
    const auto at = [&](const char* name) { return std::find(all.begin(), all.end(), name); };
    EXPECT_EQ(at("E.EvalEmbedValue") + 1, at("ERASE"));
    EXPECT_EQ(at("EXP") + 1, at("EmBeD_HiStOrY"));
    // The last 18 entries are ZEN2HAN, the bare valueex and its 16 numbered forms, which shows the
    // numbered names sorted as text.
    const std::vector<std::string> tail(all.end() - 18, all.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "ZEN2HAN", "valueex", "valueex0", "valueex1", "valueex10", "valueex11",
                        "valueex12", "valueex13", "valueex14", "valueex15", "valueex2", "valueex3",
                        "valueex4", "valueex5", "valueex6", "valueex7", "valueex8", "valueex9"}));
}

// expected is the table filtered by hasBuiltin. Equality therefore checks the list's order and its
// completeness with respect to what is registered, even before every table name is registered.
TEST(SystemFunctionList, ListsTheRegisteredNamesInByteOrderAndNoOthers) {
    VM vm{&registerAllBuiltins};
    const std::vector<std::string> all = allBuiltinNames();
    const std::vector<std::string> listed = systemFunctionList(vm);
    std::vector<std::string> expected;
    for (const std::string& name : all) {
        if (vm.hasBuiltin(name)) expected.push_back(name);
    }
    EXPECT_EQ(listed, expected);
    // binary_search is valid here only because allBuiltinNames sorts its result before returning
    // it.
    for (const std::string& name : listed)
        EXPECT_TRUE(std::binary_search(all.begin(), all.end(), name)) << "unknown: " << name;
    // This family's own names are all there.
    for (const char* name : {"GETTIME", "EVAL", "E.EvalEmbedValue", "GETSYSTEMFUNCLIST",
                             "PARSEJSON", "FWRITEJSON", "EmBeD_HiStOrY", "PROCESSGLOBALDEFINE"})
        EXPECT_TRUE(vm.hasBuiltin(name)) << name;
}

// The stricter check: every table name must be registered, and the list must equal the whole
// table.
TEST(SystemFunctionList, IsTheWholeTable) {
    VM vm{&registerAllBuiltins};
    // Collecting every absent name into one string reports all of them in a single failure instead
    // of one per expectation.
    std::string missing;
    for (const std::string& name : allBuiltinNames()) {
        if (!vm.hasBuiltin(name)) missing += " " + name;
    }
    EXPECT_EQ(missing, "") << "not registered";
    EXPECT_EQ(systemFunctionList(vm), allBuiltinNames());
}

}  // namespace
