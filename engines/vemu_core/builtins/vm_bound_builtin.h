// Built-ins whose body needs the interpreter that registered it: the body
// takes the VM as its first parameter and the registration binds it.
#pragma once

#include <functional>
#include <initializer_list>
#include <utility>

#include "builtins/builtin_args.h"
#include "builtins/registry.h"
#include "vm/vm.h"

using VmBuiltinBody = Value (*)(VM&, const BuiltinArgs&);

// Registers each name with its body bound to `vm` (not owned: the table
// lives and dies with the VM).
inline void registerVmBuiltins(VM& vm,
                               std::initializer_list<std::pair<const char*, VmBuiltinBody>> table) {
    VM* owner = &vm;
    for (const auto& [name, body] : table) {
        registerBuiltin(
            vm, name, [owner, body = body](const BuiltinArgs& args) { return body(*owner, args); });
    }
}

// The question a built-in that loops over its input asks before each
// further pass: whether the run of `vm` is still inside its time limit.
inline std::function<bool()> loopMayContinue(VM& vm) {
    return [&vm] { return vm.loopMayContinue(); };
}

// The question of a built-in that asks only after much work of its own.
inline std::function<bool()> mayContinueAfterWork(VM& vm) {
    return [&vm] { return vm.mayContinueAfterWork(); };
}
