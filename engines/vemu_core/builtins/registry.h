// The built-in table of an interpreter. Each family of built-ins registers
// its names through its own registerXxxBuiltins(VM&); registerAllBuiltins
// runs every family, then the aliases and the valueex0..valueex15 names.
#pragma once

#include <string>

#include "vm/vm.h"

// Fills vm.builtins. Handed to the VM constructor by whoever makes a VM with
// the built-ins, which runs it as its last step.
void registerAllBuiltins(VM& vm);

// Assigns the entry, so a later registration of a name replaces an earlier one.
void registerBuiltin(VM& vm, const std::string& name, BuiltinFunction function);

// Registers `alias` as a copy of the function that `target` holds now, so
// that the two behave exactly alike. Nothing happens while `target` is not
// registered.
void registerAlias(VM& vm, const std::string& alias, const std::string& target);

// Families of built-ins. Adding a family is one file defining its function,
// its declaration here and its call in registerAllBuiltins.
void registerCharsetBuiltins(VM& vm);
void registerFileBuiltins(VM& vm);
void registerPersistenceBuiltins(VM& vm);
void registerHostBuiltins(VM& vm);
void registerSaoriBuiltins(VM& vm);
void registerStringBuiltins(VM& vm);
void registerNumericBuiltins(VM& vm);
void registerBitwiseBuiltins(VM& vm);
void registerArrayBuiltins(VM& vm);
void registerHashBuiltins(VM& vm);
void registerTextMiscBuiltins(VM& vm);
void registerEvaluationBuiltins(VM& vm);
void registerClockBuiltins(VM& vm);
void registerIntrospectionBuiltins(VM& vm);
void registerErrorStateBuiltins(VM& vm);
void registerGlobalDefineBuiltins(VM& vm);
void registerJsonBuiltins(VM& vm);
void registerRegexBuiltins(VM& vm);
