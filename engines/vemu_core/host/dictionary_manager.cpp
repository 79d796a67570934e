#include "host/dictionary_manager.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <utility>

#include "base/path_confinement.h"
#include "base/regular_file.h"
#include "builtins/registry.h"
#include "host/dictionary_decoding.h"
#include "syntax/lexer.h"
#include "syntax/parser.h"
#include "vm/vm_log.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kSlowParseMs = 3000;

void log(const std::string& text) {
    vmLog("[DictionaryManager] " + text);
}
void logExecute(const std::string& text) {
    vmLog("[DictionaryManager::execute] " + text);
}

int64_t millisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::string_view fileNameOf(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

DictionaryManager::DictionaryManager() : vm(std::make_unique<VM>(&registerAllBuiltins)) {}

void DictionaryManager::setCallback(VMCallback* cb) {
    callback = cb;
    if (vm) vm->setCallback(cb);
}

void DictionaryManager::setGhostRoot(const std::string& root) {
    ghostRoot = root;
    if (vm) vm->setGhostRootPath(root);
}

void DictionaryManager::setSaveFilePath(const std::string& path) {
    saveFilePath = path;
    if (vm) vm->setSaveFilePath(path);
}

void DictionaryManager::setMaxFunctionDepth(int32_t depth) {
    maxFunctionDepth = depth;
    if (vm) {
        vm->setMaxFunctionDepth(depth);
        maxFunctionDepth = vm->maxFunctionDepth();
    }
}

bool DictionaryManager::load(const std::vector<std::string>& paths,
                             const std::string& defaultCharset) {
    std::vector<DicEntry> entries;
    entries.reserve(paths.size());
    for (const std::string& path : paths)
        entries.push_back(DicEntry{path, ""});
    return load(entries, defaultCharset);
}

bool DictionaryManager::load(const std::vector<DicEntry>& entries,
                             const std::string& defaultCharset) {
    const auto start = Clock::now();
    // The old interpreter goes first: its variables, files and functions are
    // dropped without running anything, and the two never coexist in memory.
    vm.reset();
    loadSucceeded = false;
    vm = std::make_unique<VM>(&registerAllBuiltins);
    if (callback) vm->setCallback(callback);
    if (!ghostRoot.empty()) vm->setGhostRootPath(ghostRoot);
    vm->setMaxFunctionDepth(maxFunctionDepth);
    vm->setSaveFilePath(saveFilePath);
    loadedDicFiles.clear();
    globalDefines.clear();

    size_t loaded = 0;
    size_t failed = 0;
    for (const DicEntry& entry : entries) {
        const std::string displayName(fileNameOf(entry.path));
        std::string bytes = loadFile(entry.path, entry.path);
        if (bytes.empty()) {
            log("Failed to load file: " + displayName);
            ++failed;
            continue;
        }
        const std::string& charset = entry.encoding.empty() ? defaultCharset : entry.encoding;
        if (parseDictionary(decodeContent(std::move(bytes), charset, displayName), entry.path)) {
            loadedDicFiles.push_back(entry.path);
            ++loaded;
        } else {
            log("Failed to parse: " + displayName);
            ++failed;
        }
    }
    log("Loaded " + std::to_string(loaded) + "/" + std::to_string(entries.size()) +
        " dictionaries in " + std::to_string(millisecondsSince(start)) + "ms");
    if (failed > 0) log(std::to_string(failed) + " failed");
    loadSucceeded = loaded > 0 || entries.empty();
    return loadSucceeded;
}

void DictionaryManager::unload() {
    vm.reset();
    loadSucceeded = false;
    loadedDicFiles.clear();
}

bool DictionaryManager::hasFunction(const std::string& name) const {
    return vm && vm->hasFunction(name);
}

bool DictionaryManager::hasBuiltin(const std::string& name) const {
    return vm && vm->builtins.count(name) > 0;
}

Value DictionaryManager::executeValue(const std::string& name,
                                      const std::vector<std::string>& args) {
    if (!vm) {
        logExecute("ERROR: VM is null!");
        return Value();
    }
    logExecute("Function: " + name + ", args: " + std::to_string(args.size()));
    vm->setReferences(args);
    std::vector<Value> values;
    values.reserve(args.size());
    for (const std::string& arg : args)
        values.emplace_back(arg);
    logExecute("Calling vm_->execute()...");
    Value result;
    try {
        result = vm->execute(name, values);
    } catch (const VM::ReturnException& r) {
        // Control flow of the language that a built-in called directly let
        // through: there is no loop or function left to take it.
        result = r.value;
    } catch (const VM::BreakException&) {
    } catch (const VM::ContinueException&) {
    }
    logExecute("VM execution complete");
    return result;
}

std::string DictionaryManager::execute(const std::string& name,
                                       const std::vector<std::string>& args) {
    std::string text = executeValue(name, args).asString();
    logExecute("Result length: " + std::to_string(text.size()));
    return text;
}

bool DictionaryManager::dicLoad(const std::string& path, const std::string& charset) {
    if (!vm || path.empty() || path.front() == '/' || path.find("..") != std::string::npos)
        return false;
    std::string fullPath = ghostRoot;
    if (!fullPath.empty() && fullPath.back() != '/') fullPath.push_back('/');
    fullPath += path;
    // A script names the file, so it must lie inside the ghost folder once
    // symbolic links are followed, like every file the built-ins touch.
    const std::optional<std::string> physical =
        confineResolvedPath(ghostRoot, fullPath, LinkPolicy::FollowAll);
    std::string bytes = loadFile(fullPath, physical.value_or(std::string()));
    if (bytes.empty()) return false;
    if (!parseDictionary(decodeContent(std::move(bytes), charset.empty() ? "auto" : charset, path),
                         fullPath))
        return false;
    if (std::find(loadedDicFiles.begin(), loadedDicFiles.end(), fullPath) == loadedDicFiles.end())
        loadedDicFiles.push_back(fullPath);
    return true;
}

bool DictionaryManager::dicUnload(const std::string& path) {
    if (!vm) return false;
    const int32_t id = vm->findSource(path);
    if (id <= 0) return false;
    auto source = vm->sourcePaths.find(id);
    const std::string sourcePath = source == vm->sourcePaths.end() ? "" : source->second;
    vm->unloadSource(id);
    // Only the list entry of the file that was unloaded goes: other files
    // with the same name elsewhere stay loaded and stay listed.
    auto entry = std::find(loadedDicFiles.begin(), loadedDicFiles.end(), sourcePath);
    if (entry != loadedDicFiles.end()) loadedDicFiles.erase(entry);
    return true;
}

// Only a regular file is read: a device would be read without end (a link
// to /dev/zero) and a FIFO would block the engine for good. Anything that is
// not one fails like a file that does not open.
std::string DictionaryManager::loadFile(const std::string& path, const std::string& opened) const {
    std::optional<RegularFileReader> reader = RegularFileReader::open(opened);
    if (!reader) {
        log("Failed to open file: " + path);
        return "";
    }
    return reader->readAll().value_or("");
}

std::string DictionaryManager::applyDirectives(std::string text) {
    const size_t known = globalDefines.size();
    std::string out = preprocessDirectives(std::move(text), globalDefines);
    for (size_t i = known; i < globalDefines.size(); ++i)
        vm->registerGlobalDefine(globalDefines[i].first, globalDefines[i].second);
    return out;
}

bool DictionaryManager::parseDictionary(std::string text, const std::string& sourcePath) {
    std::vector<std::shared_ptr<AST::FunctionNode>> functions;
    try {
        const auto start = Clock::now();
        // One copy of the text at a time: the lexer takes it over, and the
        // parser reads its tokens as it goes and drops the lexer at the end.
        functions = Parser(Lexer(applyDirectives(std::move(text)))).parse();
        const int64_t elapsed = millisecondsSince(start);
        if (elapsed > kSlowParseMs)
            log("WARNING: Parsing took " + std::to_string(elapsed) + "ms (>3s)");
        vm->beginSource(sourcePath);
    } catch (const std::exception& e) {
        log(std::string("Parse error: ") + e.what());
        return false;
    }
    try {
        for (const auto& function : functions)
            if (function) vm->registerFunction(function->name, function);
    } catch (const std::exception& e) {
        log(std::string("Parse error: ") + e.what());
        return false;
    }
    return true;
}
