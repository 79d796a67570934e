// Built-ins that run text as code and read or change the interpreter's
// tables: EVAL, E.EvalEmbedValue, ISVAR, ISFUNC, ERASEVAR, GETFUNCLIST,
// GETVARLIST and GETSYSTEMFUNCLIST. None of them sets a last-error number.
#include <exception>
#include <string>
#include <vector>

#include "builtins/builtin_args.h"
#include "builtins/registry.h"
#include "builtins/script_text.h"
#include "builtins/vm_bound_builtin.h"
#include "syntax/char_class.h"
#include "vm/quoted_closing.h"
#include "vm/vm.h"

namespace {

constexpr const char* kEvalFunctionName = "__eval_expr__";

Value truth(bool b) {
    return Value(int32_t{b ? 1 : 0});
}

Value nameList(const std::vector<std::string>& names) {
    Value::Array list;
    list.reserve(names.size());
    for (const std::string& n : names)
        list.emplace_back(n);
    return Value(std::move(list));
}

// Letters, digits, "_" and ".": a text that may be a variable's name.
bool isBareName(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (!ascii::isAlnum(byte) && byte != '_' && byte != '.') return false;
    }
    return true;
}

// The lexer reads a text that starts with a digit as a number, never as a
// name, so no function can bear such a name: "5", "1.5" and "0x1F" are
// numbers to compute, not names to call.
bool startsLikeNumber(const std::string& text) {
    return !text.empty() && ascii::isDigit(static_cast<unsigned char>(text.front()));
}

// Runs the text as the body of a function, in the caller's scope (no frame
// of its own, so locals are read and written directly). A return ends it
// with its value; a break or continue outside the text's own loops goes on
// to the caller's loop or function call.
Value evaluateAsCode(VM& vm, const std::string& text) {
    try {
        const auto functions =
            parseScriptText(std::string(kEvalFunctionName) + " {\n" + text + "\n}");
        for (const auto& function : functions) {
            if (!function || function->name != kEvalFunctionName) continue;
            try {
                return vm.executeBlock(function->body);
            } catch (VM::ReturnException& r) {
                return std::move(r.value);
            }
        }
        return Value();
    } catch (const std::exception& e) {
        builtinTrace("[EVAL] Failed to evaluate: \"" + text + "\" - " + e.what());
        return Value();
    }
}

Value eval(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return Value();
    const std::string text = args[0].asString();
    if (args.size() >= 2) return vm.execute(text, BuiltinArgs(args.begin() + 1, args.end()));
    if (vm.hasFunction(text) || vm.hasBuiltin(text)) return vm.execute(text, {});
    if (isBareName(text)) {
        Value named = vm.getVariable(text);
        if (!named.isVoid()) return named;
        if (!startsLikeNumber(text)) {
            try {
                return vm.execute(text, {});
            } catch (const std::exception&) {
                // Evaluated as code below instead.
            }
        }
    }
    return evaluateAsCode(vm, text);
}

Value evalEmbedValue(VM& vm, const BuiltinArgs& args) {
    const std::string text = argString(args, 0);
    std::string result;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t open = text.find("%(", pos);
        if (open == std::string::npos) break;
        // Parentheses inside quotes do not count: %(STRLEN(")")) is one embed.
        const size_t close = findQuotedClosing(text, open + 2, '(', ')');
        if (close == std::string::npos) break;
        result.append(text, pos, open - pos);
        const std::string inside = text.substr(open + 2, close - open - 2);
        result += vm.callBuiltin("EVAL", {Value(inside)}).asString();
        pos = close + 1;
    }
    if (pos < text.size()) result.append(text, pos, std::string::npos);
    return Value(std::move(result));
}

Value isVar(VM& vm, const BuiltinArgs& args) {
    return truth(hasArg(args, 0) && vm.hasGlobal(args[0].asString()));
}

Value isFunc(VM& vm, const BuiltinArgs& args) {
    return truth(hasArg(args, 0) && vm.hasFunction(args[0].asString()));
}

Value eraseVar(VM& vm, const BuiltinArgs& args) {
    return truth(hasArg(args, 0) && vm.eraseGlobal(args[0].asString()));
}

std::vector<std::string> withPrefix(std::vector<std::string> names, const std::string& prefix) {
    if (prefix.empty()) return names;
    std::erase_if(names, [&](const std::string& n) { return !n.starts_with(prefix); });
    return names;
}

Value getFuncList(VM& vm, const BuiltinArgs& args) {
    return nameList(withPrefix(vm.enabledFunctionNames(), argString(args, 0)));
}

Value getVarList(VM& vm, const BuiltinArgs& args) {
    const bool filtered = hasArg(args, 0) && args[0].getType() == ValueType::STRING;
    return nameList(withPrefix(vm.globalNames(), filtered ? args[0].asString() : std::string()));
}

Value getSystemFuncList(VM& vm, const BuiltinArgs&) {
    return nameList(vm.builtinNames());
}

}  // namespace

void registerEvaluationBuiltins(VM& vm) {
    registerVmBuiltins(vm, {
                               {"EVAL", eval},
                               {"E.EvalEmbedValue", evalEmbedValue},
                               {"ISVAR", isVar},
                               {"ISFUNC", isFunc},
                               {"ERASEVAR", eraseVar},
                               {"GETFUNCLIST", getFuncList},
                               {"GETVARLIST", getVarList},
                               {"GETSYSTEMFUNCLIST", getSystemFuncList},
                           });
}
