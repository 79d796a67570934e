// Owns the interpreter and everything that turns dictionary files into its
// functions; the one road from the engine core to the interpreter.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/directive_preprocessor.h"
#include "syntax/value.h"
#include "vm/vm.h"

class VMCallback;

class DictionaryManager {
public:
    struct DicEntry {
        std::string path;      // the file's full path
        std::string encoding;  // a charset name; empty for the load's default
    };

    // Makes the first interpreter at once: no callback, no functions.
    DictionaryManager();

    void setCallback(VMCallback* cb);
    void setGhostRoot(const std::string& root);
    void setSaveFilePath(const std::string& path);
    // Keeps the limit the interpreter settles on (negative -> 32, 1 -> 2).
    void setMaxFunctionDepth(int32_t depth);

    // Replaces the interpreter and loads every entry into the new one. True
    // when at least one file loaded, or when none was named.
    bool load(const std::vector<DicEntry>& entries, const std::string& defaultCharset);
    bool load(const std::vector<std::string>& paths, const std::string& defaultCharset);
    // Drops the interpreter (nothing is saved) and the list of loaded files.
    void unload();

    const std::vector<std::string>& getLoadedDicFiles() const { return loadedDicFiles; }
    // True only while the interpreter in place is the one a successful load
    // made: not the first, empty one, and not one whose files all failed.
    bool hasLoadedInterpreter() const { return vm && loadSucceeded; }
    bool hasInterpreter() const { return vm != nullptr; }
    bool hasFunction(const std::string& name) const;
    bool hasBuiltin(const std::string& name) const;

    // Calls a function (built-ins first) with the texts as its arguments and
    // as the interpreter's references.
    Value executeValue(const std::string& name, const std::vector<std::string>& args);
    std::string execute(const std::string& name, const std::vector<std::string>& args);

    // Run-time loading and unloading of one file (DICLOAD, DICUNLOAD).
    bool dicLoad(const std::string& path, const std::string& charset);
    bool dicUnload(const std::string& path);

    // For tests and the built-ins' introspection; null after unload.
    VM* interpreter() { return vm.get(); }

private:
    std::unique_ptr<VM> vm;
    VMCallback* callback = nullptr;
    std::vector<std::string> loadedDicFiles;
    std::string ghostRoot;
    std::string saveFilePath;
    int32_t maxFunctionDepth = VM::kDefaultFunctionDepthLimit;
    DefineList globalDefines;
    bool loadSucceeded = false;

    // The bytes of the file at `opened`, reported by `path`; empty when it
    // cannot be read.
    std::string loadFile(const std::string& path, const std::string& opened) const;
    std::string applyDirectives(std::string text);
    // Takes the text over: it is released as soon as it is parsed.
    bool parseDictionary(std::string text, const std::string& sourcePath);
};
