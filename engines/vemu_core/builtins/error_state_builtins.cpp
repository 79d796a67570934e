// Built-ins over the last-error state and the error log: GETLASTERROR,
// SETLASTERROR, GETERRORLOG and CLEARERRORLOG.
#include <string>

#include "builtins/builtin_args.h"
#include "builtins/registry.h"
#include "builtins/vm_bound_builtin.h"
#include "vm/vm.h"

namespace {

Value getLastError(VM& vm, const BuiltinArgs&) {
    return Value(vm.lastError);
}

// The number is always set (0 without one); the text only when given.
Value setLastErrorBuiltin(VM& vm, const BuiltinArgs& args) {
    setLastError(vm, argInt(args, 0));
    if (hasArg(args, 1)) vm.lastErrorText = args[1].asString();
    return Value(int32_t{1});
}

Value getErrorLog(VM& vm, const BuiltinArgs&) {
    return Value(vm.errorLogText());
}

Value clearErrorLog(VM& vm, const BuiltinArgs&) {
    vm.clearErrorState();
    return Value(int32_t{1});
}

}  // namespace

void registerErrorStateBuiltins(VM& vm) {
    registerVmBuiltins(vm, {
                               {"GETLASTERROR", getLastError},
                               {"SETLASTERROR", setLastErrorBuiltin},
                               {"GETERRORLOG", getErrorLog},
                               {"CLEARERRORLOG", clearErrorLog},
                           });
}
