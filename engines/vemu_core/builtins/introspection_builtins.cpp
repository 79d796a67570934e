// Built-ins that look at and change the interpreter itself: LETTONAME, LSO,
// ISEVALUABLE, UNDEFFUNC, GETCALLSTACK, GETFUNCINFO, APPEND_RUNTIME_DIC,
// FUNCDECL_READ, FUNCDECL_WRITE, FUNCDECL_ERASE, OUTPUTNUM and
// EmBeD_HiStOrY. Only APPEND_RUNTIME_DIC writes the last-error state.
//
// The function table may change while one of its functions runs (a function
// that erases or redefines itself): every call holds its own copies of the
// declarations it selected, which co-own their syntax trees, so a change
// takes effect from the next call on.
#include <exception>
#include <string>

#include "builtins/builtin_args.h"
#include "builtins/registry.h"
#include "builtins/script_text.h"
#include "builtins/vm_bound_builtin.h"
#include "vm/vm.h"

namespace {

constexpr const char* kRuntimeSourceName = "__runtime__";
constexpr const char* kRuntimeErrorPrefix = "APPEND_RUNTIME_DIC: ";

Value truth(bool b) {
    return Value(int32_t{b ? 1 : 0});
}

Value letToName(VM& vm, const BuiltinArgs& args) {
    if (args.size() < 2) return truth(false);
    vm.setVariable(args[0].asString(), args[1]);
    return truth(true);
}

Value lastSelection(VM& vm, const BuiltinArgs&) {
    return Value(vm.lastSelectIndex);
}

// Tokenised and parsed only, never run.
bool parsesAsOneExpression(const std::string& text) {
    try {
        Parser parser(Lexer(text).tokenize());
        std::string reason;
        return parser.parseExpressionOnly(reason);
    } catch (const std::exception&) {
        return false;
    }
}

Value isEvaluable(VM& vm, const BuiltinArgs& args) {
    const std::string text = argString(args, 0);
    if (text.empty()) return truth(false);
    return truth(vm.hasFunction(text) || vm.hasBuiltin(text) || parsesAsOneExpression(text));
}

Value undefFunc(VM& vm, const BuiltinArgs& args) {
    return truth(hasArg(args, 0) && vm.undefFunction(args[0].asString()));
}

Value callStack(VM& vm, const BuiltinArgs&) {
    return Value(Value::Array{Value(vm.callDepth)});
}

Value funcInfo(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return Value(Value::Array{});
    const std::optional<VM::FunctionInfo> info = vm.functionInfo(args[0].asString());
    if (!info) return Value(Value::Array{});
    return Value(
        Value::Array{Value(info->options), Value(info->enabledCount), Value(info->sourceId)});
}

// Either the whole text is registered or, when it does not parse, nothing.
Value appendRuntimeDic(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 0)) {
        setLastError(vm, BuiltinError::kDictionaryOperation);
        return truth(false);
    }
    std::vector<std::shared_ptr<AST::FunctionNode>> functions;
    try {
        functions = parseScriptText(args[0].asString());
    } catch (const std::exception& e) {
        setLastError(vm, BuiltinError::kDictionaryOperation);
        vm.lastErrorText = e.what();
        vm.appendErrorLog(kRuntimeErrorPrefix + vm.lastErrorText);
        return truth(false);
    }
    vm.beginSource(kRuntimeSourceName);
    for (auto& function : functions) {
        if (!function) continue;
        const std::string name = function->name;
        vm.registerFunction(name, std::move(function));
    }
    return truth(true);
}

Value funcDeclRead(VM& vm, const BuiltinArgs& args) {
    std::string options;
    if (hasArg(args, 0)) vm.funcDeclRead(args[0].asString(), options);
    return Value(std::move(options));
}

Value funcDeclWrite(VM& vm, const BuiltinArgs& args) {
    if (args.size() < 2) return truth(false);
    const std::string name = args[0].asString();
    return truth(vm.funcDeclWrite(name, args[1].asString()));
}

Value funcDeclErase(VM& vm, const BuiltinArgs& args) {
    return truth(hasArg(args, 0) && vm.funcDeclErase(args[0].asString()));
}

// Runs the function for its side effects and answers how many outputs its
// last declaration produced.
Value outputNum(VM& vm, const BuiltinArgs& args) {
    const std::string name = argString(args, 0);
    if (name.empty() || !vm.hasFunction(name)) return Value(int32_t{-1});
    vm.execute(name, {});
    return Value(vm.lastOutputCount);
}

// The n-th newest text of the interpolation in progress (0 = the newest).
Value embedHistory(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return Value(std::string());
    const int64_t n = args[0].asInt64();
    const std::vector<std::string>& history = vm.embedHistory;
    if (n < 0 || static_cast<uint64_t>(n) >= history.size()) return Value(std::string());
    return Value(history[history.size() - 1 - static_cast<size_t>(n)]);
}

}  // namespace

void registerIntrospectionBuiltins(VM& vm) {
    registerVmBuiltins(vm, {
                               {"LETTONAME", letToName},
                               {"LSO", lastSelection},
                               {"ISEVALUABLE", isEvaluable},
                               {"UNDEFFUNC", undefFunc},
                               {"GETCALLSTACK", callStack},
                               {"GETFUNCINFO", funcInfo},
                               {"APPEND_RUNTIME_DIC", appendRuntimeDic},
                               {"FUNCDECL_READ", funcDeclRead},
                               {"FUNCDECL_WRITE", funcDeclWrite},
                               {"FUNCDECL_ERASE", funcDeclErase},
                               {"OUTPUTNUM", outputNum},
                               {"EmBeD_HiStOrY", embedHistory},
                           });
}
