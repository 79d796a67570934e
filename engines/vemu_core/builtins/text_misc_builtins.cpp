// Independent text and value built-ins: TRANSLATE, SPLITPATH, GETSTRBYTES,
// ASEARCHEX, ASEARCHPOS, GETDELIM, SETDELIM, GETTYPEEX, TOAUTO, TOAUTOEX and
// PARSEHEADER. Only PARSEHEADER sets a last-error number (8 without an
// argument, 9 for one that is not a string).
#include <algorithm>
#include <cstdint>
#include <string>

#include "builtins/builtin_args.h"
#include "builtins/char_translation.h"
#include "builtins/element_search.h"
#include "builtins/header_block.h"
#include "builtins/number_text.h"
#include "builtins/registry.h"
#include "builtins/vm_bound_builtin.h"

namespace {

Value integer(int32_t n) {
    return Value(n);
}

Value translate(VM&, const BuiltinArgs& args) {
    if (!hasArg(args, 2)) return integer(-1);
    const std::string text = args[0].asString();
    const std::string from = args[1].asString();
    return Value(translateCharacters(text, from, args[2].asString()));
}

bool isAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// [drive, directory, name, extension]; both "/" and "\" end a directory.
Value splitPath(VM&, const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return Value(Value::Array{});
    std::string rest = args[0].asString();
    std::string drive;
    if (rest.size() >= 2 && rest[1] == ':' && isAsciiLetter(rest[0])) {
        drive = rest.substr(0, 2);
        rest.erase(0, 2);
    }
    std::string directory;
    const size_t slash = rest.find_last_of("/\\");
    if (slash != std::string::npos) {
        directory = rest.substr(0, slash + 1);
        rest.erase(0, slash + 1);
    }
    std::string extension;
    const size_t dot = rest.rfind('.');
    if (dot != std::string::npos) {
        extension = rest.substr(dot);
        rest.erase(dot);
    }
    return Value(Value::Array{Value(std::move(drive)), Value(std::move(directory)),
                              Value(std::move(rest)), Value(std::move(extension))});
}

// Further arguments, such as a charset name, are ignored.
Value getStrBytes(VM&, const BuiltinArgs& args) {
    return integer(static_cast<int32_t>(argString(args, 0).size()));
}

// ASEARCHEX and ASEARCHPOS: the first element at or after start (negative
// counts as 0) equal to the value by the script's "==".
Value aSearchFrom(VM&, const BuiltinArgs& args) {
    const size_t start = static_cast<size_t>(std::max(0, argInt(args, 2, 0)));
    return Value(findEqualElement(args, start));
}

// The interpreter answers GETDELIM and SETDELIM calls that name a variable;
// the table's bodies serve the rest and change nothing.
Value getDelim(VM&, const BuiltinArgs&) {
    return Value(std::string());
}

Value setDelim(VM&, const BuiltinArgs&) {
    return Value();
}

Value getTypeEx(VM&, const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return Value("void");
    switch (args[0].getType()) {
        case ValueType::VOID:
            return Value("void");
        case ValueType::STRING:
            return Value("str");
        case ValueType::INT:
            return Value("int");
        case ValueType::REAL:
            return Value("real");
        case ValueType::ARRAY:
            return Value("array");
        case ValueType::DICT:
            return Value("dict");
    }
    return Value("unknown");
}

Value toAuto(VM&, const BuiltinArgs& args) {
    return hasArg(args, 0) ? autoConvert(args[0], false) : Value();
}

Value toAutoEx(VM&, const BuiltinArgs& args) {
    return hasArg(args, 0) ? autoConvert(args[0], true) : Value();
}

Value parseHeader(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 0)) {
        setLastError(vm, BuiltinError::kMissingArgument);
        return Value();
    }
    if (args[0].getType() != ValueType::STRING) {
        setLastError(vm, BuiltinError::kWrongArgumentKind);
        return Value();
    }
    const bool convert = hasArg(args, 1) && args[1].asInt64() != 0;
    return parseHeaderBlock(args[0].asString(), convert);
}

}  // namespace

void registerTextMiscBuiltins(VM& vm) {
    registerVmBuiltins(vm, {
                               {"TRANSLATE", translate},
                               {"SPLITPATH", splitPath},
                               {"GETSTRBYTES", getStrBytes},
                               {"ASEARCHEX", aSearchFrom},
                               {"ASEARCHPOS", aSearchFrom},
                               {"GETDELIM", getDelim},
                               {"SETDELIM", setDelim},
                               {"GETTYPEEX", getTypeEx},
                               {"TOAUTO", toAuto},
                               {"TOAUTOEX", toAutoEx},
                               {"PARSEHEADER", parseHeader},
                           });
}
