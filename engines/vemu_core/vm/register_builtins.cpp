// The built-in table. The interpreter itself needs no entry here: the calls
// it serves on its own (internal operators, SETDELIM, GETDELIM, ARRAYSIZE,
// E.Swap) are recognised before the table is consulted. The built-in library
// replaces this file with the full registration.
#include "vm.h"

void VM::registerBuiltins() {}
