// SAORI modules, reached through the parent: LOADLIB, UNLOADLIB, REQUESTLIB,
// FUNCTIONEX with the SAORI/1.0 request it builds, the charset the requests
// carry, and valueex, the values the last answer left.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "builtins/builtin_args.h"
#include "builtins/host_reply.h"
#include "builtins/registry.h"
#include "builtins/saori_text.h"
#include "vm/vm.h"
#include "builtins/vm_bound_builtin.h"
#include "vm/vm_callback.h"

using nlohmann::json;

namespace {

// Status given to replyInteger as its fallback when a refused request is recorded as the last
// error.
constexpr int32_t kRequestRefusal = 1;
// Fallback for the third argument of REQUESTLIB when CHARSETLIB has set no charset.
constexpr const char* kDefaultCharset = "UTF-8";

// "saori_load" or "saori_unload" of the module the first argument names.
Value moduleOperation(VM& vm, const BuiltinArgs& args, const char* operation) {
    // Without a module name or a parent callback nothing is sent and the result is 0; otherwise it
    // is 1 only when the reply's "ok" flag holds.
    if (!hasArg(args, 0) || !vm.callback) return Value(int32_t{0});
    const json reply =
        vm.callback->pluginOperation(operation, json{{"module", args[0].asString()}});
    return Value(int32_t{replyFlag(reply, "ok") ? 1 : 0});
}

Value loadLib(VM& vm, const BuiltinArgs& args) {
    return moduleOperation(vm, args, "saori_load");
}

Value unloadLib(VM& vm, const BuiltinArgs& args) {
    return moduleOperation(vm, args, "saori_unload");
}

// The answer's result; its values go to vm.valueex. The parent either reads
// the module's answer itself ("result" with "values") or hands on the raw
// SAORI text ("response").
std::string takeAnswer(VM& vm, const json& reply) {
    // A textual "result" takes precedence over "response". Elements of "values" that are not text
    // are stored as their JSON text: the number 3 becomes "3". Values are appended, never cleared
    // here; requestLib clears them first.
    if (const auto result = reply.find("result"); result != reply.end() && result->is_string()) {
        if (const auto values = reply.find("values"); values != reply.end() && values->is_array()) {
            for (const json& element : *values)
                vm.valueex.emplace_back(element.is_string() ? element.get<std::string>()
                                                            : element.dump());
        }
        return result->get<std::string>();
    }
    // A missing or non-text "response" is parsed as empty text, which yields an empty result and
    // no values.
    const auto response = reply.find("response");
    const std::string raw =
        response != reply.end() && response->is_string() ? response->get<std::string>() : "";
    SaoriAnswer answer = parseSaoriAnswer(raw);
    for (std::string& value : answer.values)
        vm.valueex.emplace_back(std::move(value));
    return answer.result;
}

Value requestLib(VM& vm, const BuiltinArgs& args) {
    // Cleared before any early return, so a skipped or refused request leaves no values of an
    // earlier answer behind for valueex and valueex0..valueex15.
    vm.valueex.clear();
    if (!hasArg(args, 1) || !vm.callback) return Value(std::string());
    // A charset set through CHARSETLIB overrides the third argument.
    const std::string charset =
        vm.saoriCharset.empty() ? argString(args, 2, kDefaultCharset) : vm.saoriCharset;
    const json reply =
        vm.callback->pluginOperation("saori_request", json{{"charset", charset},
                                                           {"module", args[0].asString()},
                                                           {"request", args[1].asString()}});
    // A refusal sets the last error and yields empty text; vm.valueex stays empty.
    if (!replyFlag(reply, "ok")) {
        setLastError(vm, replyInteger(reply, "status", kRequestRefusal));
        return Value(std::string());
    }
    return Value(takeAnswer(vm, reply));
}

Value functionEx(VM& vm, const BuiltinArgs& args) {
    // Arguments after the module name become Argument0, Argument1, ...: FUNCTIONEX("m", "a", "b")
    // sends "Argument0: a" and "Argument1: b". The call goes through the "REQUESTLIB" name, so
    // whatever function that name holds handles it.
    if (!hasArg(args, 0)) return Value(std::string());
    std::vector<std::string> arguments;
    for (size_t i = 1; i < args.size(); ++i)
        arguments.push_back(args[i].asString());
    return vm.callBuiltin("REQUESTLIB", {args[0], Value(buildSaoriRequest(arguments))});
}

Value charsetLib(VM& vm, const BuiltinArgs& args) {
    // Without an argument the setting is kept; the result is 1 either way.
    if (hasArg(args, 0)) vm.saoriCharset = args[0].asString();
    return Value(int32_t{1});
}

// The whole list as one array, not limited to the sixteen valueexN names.
Value valueex(VM& vm, const BuiltinArgs&) {
    return Value(Value::Array(vm.valueex));
}

}  // namespace

// CHARSETLIB and CHARSETLIBEX are the same function under two names.
void registerSaoriBuiltins(VM& vm) {
    registerVmBuiltins(vm, {
                               {"LOADLIB", loadLib},
                               {"UNLOADLIB", unloadLib},
                               {"REQUESTLIB", requestLib},
                               {"FUNCTIONEX", functionEx},
                               {"CHARSETLIB", charsetLib},
                               {"CHARSETLIBEX", charsetLib},
                               {"valueex", valueex},
                           });
}
