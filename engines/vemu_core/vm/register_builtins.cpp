// Runs the registrar the VM was made with as the last step of construction.
// The calls the interpreter serves on its own (internal operators, SETDELIM,
// GETDELIM, ARRAYSIZE, E.Swap) are recognised before the table is consulted,
// so they work with or without a registrar.
#include "vm/builtin_registrar.h"
#include "vm/vm.h"
#include "vm/vm_internal.h"

void VM::registerBuiltins(BuiltinRegistrar registrar) {
    if (registrar != nullptr) registrar(*this);
}

bool VM::hasBuiltin(const std::string& name) const {
    return builtins.count(name) != 0;
}

std::vector<std::string> VM::builtinNames() const {
    return vm_internal::keysOf(builtins);
}
