// Built-ins over the global defines (text substitutions that loaded
// dictionaries declared): ISGLOBALDEFINE, SETGLOBALDEFINE, UNDEFGLOBALDEFINE
// and PROCESSGLOBALDEFINE.
#include <string>
#include <string_view>

#include "builtins/builtin_args.h"
#include "builtins/registry.h"
#include "builtins/vm_bound_builtin.h"
#include "vm/vm.h"

namespace {

Value truth(bool b) {
    return Value(int32_t{b ? 1 : 0});
}

// Every occurrence of `name` replaced, scanning on after each occurrence in
// the original text, so a replacement is never searched again for the same
// name. `name` is not empty.
std::string replaceOccurrences(const std::string& text, std::string_view name,
                               std::string_view replacement) {
    std::string out;
    size_t pos = 0;
    for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, pos)) {
        out.append(text, pos, at - pos);
        out.append(replacement);
        pos = at + name.size();
    }
    out.append(text, pos, std::string::npos);
    return out;
}

Value isGlobalDefine(VM& vm, const BuiltinArgs& args) {
    return truth(hasArg(args, 0) && vm.hasGlobalDefine(args[0].asString()));
}

Value setGlobalDefine(VM& vm, const BuiltinArgs& args) {
    if (args.size() < 2) return truth(false);
    const std::string name = args[0].asString();
    vm.registerGlobalDefine(name, args[1].asString());
    return truth(true);
}

Value undefGlobalDefine(VM& vm, const BuiltinArgs& args) {
    return truth(hasArg(args, 0) && vm.eraseGlobalDefine(args[0].asString()));
}

// The defines apply one after another in byte order of their names, each to
// the text the earlier ones left. An empty name would match everywhere
// without ever advancing, so such a define is skipped.
Value processGlobalDefine(VM& vm, const BuiltinArgs& args) {
    std::string text = argString(args, 0);
    for (const auto& [name, replacement] : vm.globalDefineList()) {
        if (!name.empty()) text = replaceOccurrences(text, name, replacement);
    }
    return Value(std::move(text));
}

}  // namespace

void registerGlobalDefineBuiltins(VM& vm) {
    registerVmBuiltins(vm, {
                               {"ISGLOBALDEFINE", isGlobalDefine},
                               {"SETGLOBALDEFINE", setGlobalDefine},
                               {"UNDEFGLOBALDEFINE", undefGlobalDefine},
                               {"PROCESSGLOBALDEFINE", processGlobalDefine},
                           });
}
