// How the built-in library reaches a new interpreter's table. The interpreter
// knows only this type, never the library itself, so the layers depend one
// way: whoever makes a VM and may depend on the built-ins (the dictionary
// manager, tests, benchmarks) hands it registerAllBuiltins, and a VM made
// with no registrar starts with an empty table.
#pragma once

class VM;

using BuiltinRegistrar = void (*)(VM& vm);
