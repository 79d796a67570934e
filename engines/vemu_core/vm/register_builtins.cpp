// The built-in table belongs to the built-in library, which registers every
// family of built-ins. The calls the interpreter serves on its own (internal
// operators, SETDELIM, GETDELIM, ARRAYSIZE, E.Swap) are recognised before the
// table is consulted.
#include "registry.h"
#include "vm.h"

void VM::registerBuiltins() {
    registerAllBuiltins(*this);
}
