// The door through which the built-in library fills every new interpreter's
// table. The interpreter knows only this hook, never the library itself, so
// the layers depend one way: the built-ins install the registrar, and a VM
// built without them starts with an empty table.
#pragma once

class VM;

using BuiltinRegistrar = void (*)(VM& vm);

// Process-wide; the last installation wins. Installed before any VM is made
// (the built-in library does it while the program starts).
void setBuiltinRegistrar(BuiltinRegistrar registrar);
