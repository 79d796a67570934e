// The commands that bring dictionaries in and take them out: load, unload,
// get_loaded_dics, and load_messages for the message catalogue.
#include <cstdint>
#include <vector>

#include "host/vemu_core.h"
#include "vm/vm_log.h"

using nlohmann::json;

namespace {

// A member of a dictionary entry, taken only when it is text.
std::string textField(const json& entry, const char* key) {
    if (!entry.is_object()) return "";
    auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : "";
}

void setStatus(json& reply, bool ok, int32_t failureStatus) {
    reply["ok"] = ok;
    reply["status"] = ok ? 200 : failureStatus;
}

}  // namespace

void VemuCore::handleLoad(const json& command, json& reply) {
    hostExecute = command.value("host_execute", false);
    const std::string ghostRoot = command.value("ghost_root", std::string());
    const std::string encoding = command.value("encoding", std::string("auto"));
    dictionaryManager.setGhostRoot(ghostRoot);
    dictionaryManager.setSaveFilePath(command.value("save_file", std::string()));
    int32_t depth = VM::kDefaultFunctionDepthLimit;
    if (auto it = command.find("fncdepth"); it != command.end() && it->is_number_integer())
        depth = static_cast<int32_t>(it->get<int64_t>());
    dictionaryManager.setMaxFunctionDepth(depth);

    // The "/" goes in whatever the ghost root ends with, so entries name
    // exactly what the parent joined.
    std::vector<DictionaryManager::DicEntry> entries;
    if (auto it = command.find("dic_entries"); it != command.end() && it->is_array()) {
        for (const json& element : *it) {
            const std::string path = textField(element, "path");
            if (path.empty()) continue;
            entries.push_back({ghostRoot + "/" + path, textField(element, "encoding")});
        }
    } else {
        for (const std::string& path : command.value("dic", std::vector<std::string>()))
            entries.push_back({ghostRoot + "/" + path, ""});
    }

    const bool ok = dictionaryManager.load(entries, encoding);
    setStatus(reply, ok, 500);
    if (!ok) return;
    reply["loaded_dics"] = dictionaryManager.getLoadedDicFiles();
    runPersistenceBuiltin("RESTOREVAR");
    if (dictionaryManager.hasFunction("load")) {
        std::string root = ghostRoot;
        if (!root.empty() && root.back() != '/') root.push_back('/');
        vmLog("[VemuCore] Calling VEMU framework load() with path: " + root);
        dictionaryManager.execute("load", {root});
    }
}

void VemuCore::handleUnload(json& reply) {
    // An interpreter that no successful load made (the first, empty one, or
    // one whose files all failed) holds none of the ghost's variables:
    // running `unload` and SAVEVAR there would write an empty set over the
    // ghost's save file. Without any interpreter the calls are harmless and
    // only report that there is none.
    if (!dictionaryManager.hasInterpreter() || dictionaryManager.hasLoadedInterpreter()) {
        if (dictionaryManager.hasFunction("unload")) {
            vmLog("[VemuCore] Calling VEMU framework unload()");
            dictionaryManager.execute("unload", {});
        }
        runPersistenceBuiltin("SAVEVAR");
    }
    dictionaryManager.unload();
    setStatus(reply, true, 500);
}

void VemuCore::handleGetLoadedDics(json& reply) {
    reply["loaded_dics"] = dictionaryManager.getLoadedDicFiles();
    setStatus(reply, true, 500);
}

void VemuCore::handleLoadMessages(const json& command, json& reply) {
    const std::string path = command.value("message_path", std::string());
    if (path.empty()) {
        setStatus(reply, false, 400);
        reply["error"] = "message_path required";
        return;
    }
    const bool ok = messageManager.load(path);
    setStatus(reply, ok, 500);
    if (!ok) reply["error"] = "failed to load message file";
}

// RESTOREVAR and SAVEVAR are built-ins of the variable-persistence family and
// are always looked up before dictionary functions, so a dictionary function
// of the same name never runs in their place.
void VemuCore::runPersistenceBuiltin(const std::string& name) {
    dictionaryManager.execute(name, {});
}
