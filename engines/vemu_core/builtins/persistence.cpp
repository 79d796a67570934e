#include "builtins/persistence.h"

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "base/atomic_file.h"
#include "builtins/builtin_args.h"
#include "base/path_confinement.h"
#include "base/regular_file.h"
#include "builtins/save_file_format.h"
#include "vm/vm.h"
#include "builtins/vm_bound_builtin.h"

using nlohmann::json;

namespace {

constexpr const char* kDefaultSaveFile = "vemu_variable.cfg";

// Globals own their delimiters in VM::delimiters whatever their name; a
// "_" name read through the scope rule inside a function would reach the
// frame's delimiter instead.
std::string globalDelimiter(const VM& vm, const std::string& name) {
    const auto it = vm.delimiters.find(name);
    return it == vm.delimiters.end() ? std::string(",") : it->second;
}

bool isTemporary(const VM& vm, const std::string& name) {
    return std::find(vm.tempVars.begin(), vm.tempVars.end(), name) != vm.tempVars.end();
}

// The compact text of a JSON value; nothing when it holds text that is not
// valid UTF-8.
std::optional<std::string> dumpStrict(const json& j) {
    try {
        return j.dump(-1, ' ', false, json::error_handler_t::strict);
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

// The file that stands at the path, parsed; nothing when it is not a
// readable regular file or not JSON.
std::optional<json> readJsonFile(const std::string& path) {
    std::optional<RegularFileReader> reader = RegularFileReader::open(path);
    if (!reader) return std::nullopt;
    const std::optional<std::string> text = reader->readAll();
    if (!text) return std::nullopt;
    return parseSaveFileText(*text);
}

bool somethingStandsAt(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// The file to replace: a link's target rather than the link, as writing
// through the path would do.
std::string writeTargetOf(const std::string& path) {
    const std::optional<std::filesystem::path> resolved = resolveLinks(path, LinkPolicy::FollowAll);
    return resolved ? resolved->string() : path;
}

Value saveVar(VM& vm, const BuiltinArgs& args) {
    try {
        const SaveFileLocation file = variableSaveFilePath(vm, argString(args, 0));
        if (file.physical.empty()) return Value(int32_t{0});

        // Never replace a file that is not ours; a refused save says nothing
        // else, not even about variables it would have left out.
        if (somethingStandsAt(file.physical)) {
            const std::optional<json> existing = readJsonFile(file.physical);
            if (!existing || !isSupportedSaveFormat(*existing)) {
                builtinTrace("[VEMU] SAVEVAR refused unsupported existing save format: " +
                             file.shown);
                return Value(int32_t{0});
            }
        }

        // A variable whose text cannot be written as JSON (invalid UTF-8) is
        // left out alone, so that it does not cost every other variable.
        json document = json::object();
        bool complete = true;
        for (const auto& [name, value] : vm.globals) {
            if (isTemporary(vm, name)) continue;
            json member = encodeSavedValue(value);
            member["delimiter"] = globalDelimiter(vm, name);
            if (!dumpStrict(json{{name, member}})) {
                builtinTrace("[VEMU] SAVEVAR left out a variable that is not valid UTF-8: " + name);
                complete = false;
                continue;
            }
            document[name] = std::move(member);
        }

        const std::optional<std::string> text = dumpStrict(document);
        if (!text) return Value(int32_t{0});
        const bool written = writeFileAtomically(writeTargetOf(file.physical), *text);
        return Value(int32_t{written && complete ? 1 : 0});
    } catch (const std::exception&) {
        return Value(int32_t{0});
    }
}

// One member of the file: its value and its delimiter, or nothing when
// either does not decode.
struct RestoredVariable {
    Value value;
    std::string delimiter;
};

std::optional<RestoredVariable> decodeMember(const json& member) {
    std::optional<Value> value = decodeSavedValue(member);
    if (!value) return std::nullopt;
    std::string delimiter = ",";
    if (const auto d = member.find("delimiter"); d != member.end()) {
        if (!d->is_string()) return std::nullopt;
        delimiter = d->get<std::string>();
    }
    return RestoredVariable{std::move(*value), std::move(delimiter)};
}

// A member that does not decode is skipped and the others are still
// restored; the result tells that not everything came back.
Value restoreVar(VM& vm, const BuiltinArgs& args) {
    const SaveFileLocation file = variableSaveFilePath(vm, argString(args, 0));
    if (file.physical.empty()) return Value(int32_t{0});
    const std::optional<json> document = readJsonFile(file.physical);
    if (!document || !isSupportedSaveFormat(*document)) return Value(int32_t{0});
    bool complete = true;
    for (const auto& [name, member] : document->items()) {
        std::optional<RestoredVariable> restored = decodeMember(member);
        if (!restored) {
            complete = false;
            continue;
        }
        vm.globals[name] = std::move(restored->value);
        vm.delimiters[name] = std::move(restored->delimiter);
    }
    return Value(int32_t{complete ? 1 : 0});
}

Value dumpVar(VM& vm, const BuiltinArgs&) {
    std::string out;
    for (const auto& [name, value] : vm.globals)
        out += name + " = " + value.asString() + "\n";
    return Value(std::move(out));
}

Value registerTempVar(VM& vm, const BuiltinArgs& args) {
    const std::string name = argString(args, 0);
    if (name.empty()) return Value(int32_t{0});
    if (!isTemporary(vm, name)) vm.tempVars.push_back(name);
    return Value(int32_t{1});
}

Value unregisterTempVar(VM& vm, const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return Value(int32_t{0});
    const auto it = std::find(vm.tempVars.begin(), vm.tempVars.end(), args[0].asString());
    if (it == vm.tempVars.end()) return Value(int32_t{0});
    vm.tempVars.erase(it);
    return Value(int32_t{1});
}

// A name under the ghost root, through both confinement gates.
SaveFileLocation underGhostRoot(const VM& vm, const std::string& name) {
    if (!isSafeRelativePath(name)) return {};
    SaveFileLocation file;
    file.shown = resolveGhostPath(vm.ghostRootPath, name);
    file.physical = confineResolvedPath(vm.ghostRootPath, file.shown, LinkPolicy::FollowAll)
                        .value_or(std::string());
    return file;
}

}  // namespace

SaveFileLocation variableSaveFilePath(const VM& vm, const std::string& name) {
    if (!name.empty()) return underGhostRoot(vm, name);
    // The host's own file is used as given.
    if (!vm.saveFilePath.empty()) return {vm.saveFilePath, vm.saveFilePath};
    return underGhostRoot(vm, kDefaultSaveFile);
}

void registerPersistenceBuiltins(VM& vm) {
    registerVmBuiltins(vm, {
                               {"SAVEVAR", saveVar},
                               {"RESTOREVAR", restoreVar},
                               {"DUMPVAR", dumpVar},
                               {"REGISTERTEMPVAR", registerTempVar},
                               {"UNREGISTERTEMPVAR", unregisterTempVar},
                           });
}
