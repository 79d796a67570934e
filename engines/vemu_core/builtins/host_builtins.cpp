// The built-ins that reach outside the interpreter: programs, dictionaries
// loaded at run time, the host's shared information, the machine's memory,
// sleeping, logging and a small map of settings. Whatever only the parent
// can do goes through the interpreter's host callback.
#include <chrono>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "builtins/builtin_args.h"
#include "builtins/host_reply.h"
#include "base/memory_info.h"
#include "builtins/memory_report.h"
#include "builtins/persistence.h"
#include "builtins/registry.h"
#include "builtins/shell_command.h"
#include "vm/vm.h"
#include "vm/vm_log.h"
#include "builtins/vm_bound_builtin.h"
#include "vm/vm_callback.h"

using nlohmann::json;

namespace {

// The default last-error status when the host refuses without giving one.
constexpr int32_t kHostRefusal = 501;
// The EXECUTE_WAIT result when no exit code comes back from the local command.
constexpr int32_t kShellNotStarted = 255;
constexpr const char* kDefaultFmoName = "Sakura";
constexpr const char* kSaveFileSetting = "coreinfo.savefile";
constexpr const char* kLicenseNotice =
    "vemu_core, the Vemu dictionary engine of Tavra. Copyright the Tavra developers; "
    "distributed under the license of the Tavra project.";

Value integer(int32_t n) {
    return Value(n);
}

// Commands go to the parent only when a callback exists and says it requires host execution;
// otherwise they run locally.
bool hostRunsCommands(const VM& vm) {
    return vm.callback != nullptr && vm.callback->requiresHostExecution();
}

// The parent's answer to a command it was asked to run. A refusal leaves its
// status (501 when it gives none) as the last error.
json askHostToRun(VM& vm, const BuiltinArgs& args, bool wait) {
    // The optional second argument carries the command's arguments; the caller must already have
    // checked argument 0.
    return vm.callback->executeCommandWithArguments(args[0].asString(), wait, argString(args, 1));
}

// Does not wait: 1 when the host accepts or the local command starts, 0 otherwise.
Value execute(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return integer(0);
    if (hostRunsCommands(vm)) {
        const json reply = askHostToRun(vm, args, false);
        if (replyFlag(reply, "ok")) return integer(1);
        setLastError(vm, replyInteger(reply, "status", kHostRefusal));
        return integer(0);
    }
    return integer(startShellCommand(args[0].asString()) ? 1 : 0);
}

// The host's "exit_code" defaults to 0 when absent, and a refusal answers -1. A local run that
// yields no code answers 255.
Value executeWait(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return integer(0);
    if (hostRunsCommands(vm)) {
        const json reply = askHostToRun(vm, args, true);
        if (replyFlag(reply, "ok")) return integer(replyInteger(reply, "exit_code", 0));
        setLastError(vm, replyInteger(reply, "status", kHostRefusal));
        return integer(-1);
    }
    return integer(runShellCommand(args[0].asString()).value_or(kShellNotStarted));
}

// Without a callback, without "ok" or without a "snapshot", the answer is the empty string.
Value readFmo(VM& vm, const BuiltinArgs& args) {
    if (!vm.callback) return Value(std::string());
    try {
        const json reply =
            vm.callback->fmoOperation("read", json{{"name", argString(args, 0, kDefaultFmoName)}});
        if (!replyFlag(reply, "ok")) return Value(std::string());
        const auto snapshot = reply.find("snapshot");
        if (snapshot == reply.end()) return Value(std::string());
        return Value(snapshot->get<std::string>());
    } catch (const std::exception&) {
        // A name that cannot travel as JSON, or an answer of the wrong shape.
        return Value(std::string());
    }
}

// The figures are memoryReport's numbers, in its order, as integers.
Value getMemInfo(VM&, const BuiltinArgs&) {
    Value::Array figures;
    for (const int64_t figure : memoryReport(tavra::base::readMemoryFigures()))
        figures.emplace_back(figure);
    return Value(std::move(figures));
}

// A zero or negative delay returns 1 at once; vmLogBeforeWait runs only before a real sleep.
Value sleepBuiltin(VM&, const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return integer(0);
    const int32_t milliseconds = args[0].asInt();
    if (milliseconds > 0) {
        vmLogBeforeWait();
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    return integer(1);
}

// Arguments are joined with ", ": LOGGING("a", 2) traces "[VEMU][LOGGING] a, 2".
Value logging(VM&, const BuiltinArgs& args) {
    std::string line = "[VEMU][LOGGING] ";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i > 0) line += ", ";
        line += args[i].asString();
    }
    builtinTrace(line);
    return integer(1);
}

// A missing name, a missing callback and a refusal by the callback all set the same
// dictionary-operation error and answer 0.
Value dicLoad(VM& vm, const BuiltinArgs& args) {
    if (hasArg(args, 0) && vm.callback &&
        vm.callback->dicLoad(args[0].asString(), argString(args, 1)))
        return integer(1);
    setLastError(vm, BuiltinError::kDictionaryOperation);
    return integer(0);
}

Value dicUnload(VM& vm, const BuiltinArgs& args) {
    if (hasArg(args, 0) && vm.callback && vm.callback->dicUnload(args[0].asString()))
        return integer(1);
    setLastError(vm, BuiltinError::kDictionaryOperation);
    return integer(0);
}

// Stored as a 64-bit integer under "tama.hwnd"; the answer is 0 on success too, and only a missing
// argument sets an error.
Value setTamaHwnd(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 0)) {
        setLastError(vm, BuiltinError::kMissingArgument);
        return integer(0);
    }
    vm.settings["tama.hwnd"] = Value(args[0].asInt64());
    return integer(0);
}

Value license(VM&, const BuiltinArgs&) {
    return Value(std::string(kLicenseNotice));
}

// The save-file key is always computed from variableSaveFilePath, so a value stored under that key
// with SETSETTING is never read back. Unknown keys answer the empty string.
Value getSetting(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return Value(std::string());
    const std::string key = args[0].asString();
    if (key == kSaveFileSetting) return Value(variableSaveFilePath(vm, "").shown);
    const auto it = vm.settings.find(key);
    return it == vm.settings.end() ? Value(std::string()) : it->second;
}

// Any value kind is stored and replaces an earlier one.
Value setSetting(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 1)) return integer(0);
    vm.settings[args[0].asString()] = args[1];
    return integer(1);
}

}  // namespace

void registerHostBuiltins(VM& vm) {
    registerVmBuiltins(vm, {
                               {"EXECUTE", execute},
                               {"EXECUTE_WAIT", executeWait},
                               {"READFMO", readFmo},
                               {"GETMEMINFO", getMemInfo},
                               {"SLEEP", sleepBuiltin},
                               {"LOGGING", logging},
                               {"DICLOAD", dicLoad},
                               {"DICUNLOAD", dicUnload},
                               {"SETTAMAHWND", setTamaHwnd},
                               {"LICENSE", license},
                               {"GETSETTING", getSetting},
                               {"SETSETTING", setSetting},
                           });
}
