// Registration of a family's table of built-ins whose bodies need nothing
// but their arguments, one {name, body} pair per line.
#pragma once

#include <initializer_list>

#include "builtins/builtin_args.h"
#include "builtins/registry.h"

using PlainBuiltinBody = Value (*)(const BuiltinArgs&);

struct PlainBuiltin {
    const char* name;
    PlainBuiltinBody body;
};

inline void registerPlainBuiltins(VM& vm, std::initializer_list<PlainBuiltin> table) {
    for (const PlainBuiltin& entry : table)
        registerBuiltin(vm, entry.name, entry.body);
}
