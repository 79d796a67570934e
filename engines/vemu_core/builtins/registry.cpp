#include "builtins/registry.h"

#include <array>
#include <cstddef>
#include <utility>

namespace {

struct Alias {
    const char* alias;
    const char* target;
};

// Second names that share their target's function object.
constexpr std::array<Alias, 9> kAliases{{
    {"SPRINTF", "STRFORM"},
    {"CVINT", "TOINT"},
    {"CVSTR", "TOSTR"},
    {"CVREAL", "TOREAL"},
    {"RE_REPLACEEX", "RE_REPLACE"},
    {"FUNCTIONLOAD", "LOADLIB"},
    {"SAORI", "FUNCTIONEX"},
    {"CVAUTO", "TOAUTO"},
    {"CVAUTOEX", "TOAUTOEX"},
}};

constexpr size_t kValueexCount = 16;

// valueex0..valueex15: element i of the values the last SAORI call left, or
// the empty string when there are not that many. Arguments are ignored.
void registerValueexBuiltins(VM& vm) {
    VM* owner = &vm;
    for (size_t i = 0; i < kValueexCount; ++i) {
        registerBuiltin(vm, "valueex" + std::to_string(i), [owner, i](const std::vector<Value>&) {
            return i < owner->valueex.size() ? owner->valueex[i] : Value(std::string());
        });
    }
}

}  // namespace

void registerBuiltin(VM& vm, const std::string& name, BuiltinFunction function) {
    vm.builtins[name] = std::move(function);
}

void registerAlias(VM& vm, const std::string& alias, const std::string& target) {
    auto it = vm.builtins.find(target);
    if (it == vm.builtins.end()) return;
    BuiltinFunction copy = it->second;
    vm.builtins[alias] = std::move(copy);
}

void registerAllBuiltins(VM& vm) {
    // One call per family of built-ins. Aliases come after every family, so
    // each copies its target whichever family registers it.
    registerCharsetBuiltins(vm);
    registerFileBuiltins(vm);
    registerPersistenceBuiltins(vm);
    registerHostBuiltins(vm);
    registerSaoriBuiltins(vm);
    registerStringBuiltins(vm);
    registerNumericBuiltins(vm);
    registerBitwiseBuiltins(vm);
    registerArrayBuiltins(vm);
    registerHashBuiltins(vm);
    registerTextMiscBuiltins(vm);
    registerEvaluationBuiltins(vm);
    registerClockBuiltins(vm);
    registerIntrospectionBuiltins(vm);
    registerErrorStateBuiltins(vm);
    registerGlobalDefineBuiltins(vm);
    registerJsonBuiltins(vm);
    registerRegexBuiltins(vm);

    for (const Alias& a : kAliases)
        registerAlias(vm, a.alias, a.target);
    registerValueexBuiltins(vm);
}
