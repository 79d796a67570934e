// Construction, sources and the user function table.
#include <algorithm>

#include "vm/vm.h"
#include "vm/vm_internal.h"

using vm_internal::hasOptionWord;

namespace {

// The file name: what follows the last "/" or "\".
std::string_view fileNameOf(std::string_view path) {
    // find_last_of takes either separator, so "x/y\z.txt" gives "z.txt"; a path with neither
    // separator is returned whole.
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

VM::VM(BuiltinRegistrar registrar) {
    registerBuiltins(registrar);
}

// Call sites remember targets by (VM address, generation): moving the
// generation here keeps a VM later made at this address from trusting what
// this one resolved, even when it changes no table of its own.
VM::~VM() {
    ++tableGeneration();
}

// Ids count up from nextSourceId and the new one becomes current, so every function registered
// until the next call is stamped with it. An empty path still gets an id but records no path, so
// findSource can never return that id.
int32_t VM::beginSource(const std::string& path) {
    const int32_t id = nextSourceId++;
    currentSourceId = id;
    if (!path.empty()) sourcePaths[id] = path;
    return id;
}

void VM::registerFunction(const std::string& name, std::shared_ptr<AST::FunctionNode> node) {
    FunctionDecl decl;
    // The options are copied out before the node is moved into the declaration.
    const std::string options = node ? node->options : std::string();
    decl.node = std::move(node);
    decl.sourceId = currentSourceId;
    decl.order = nextDeclOrder++;
    decl.nonoverload = hasOptionWord(options, "nonoverload");
    decl.when = hasOptionWord(options, "when");
    std::vector<FunctionDecl>& list = functions[name];
    // A new nonoverload declaration, or any nonoverload one already under the name, clears the
    // list. Such a name then keeps only its newest declaration, while plain overloads pile up in
    // declaration order.
    const bool replaces =
        decl.nonoverload ||
        std::any_of(list.begin(), list.end(), [](const FunctionDecl& d) { return d.nonoverload; });
    if (replaces) list.clear();
    list.push_back(std::move(decl));
}

// Ids below 1 are ignored. The names are gathered first and edited afterwards, so the table is not
// changed while it is being walked.
void VM::unloadSource(int32_t id) {
    if (id < 1) return;
    const auto fromSource = [id](const FunctionDecl& d) { return d.sourceId == id; };
    // Only the names the source declared change.
    std::vector<std::string> declared;
    for (const auto& [name, list] : functions) {
        if (std::any_of(list.begin(), list.end(), fromSource)) declared.push_back(name);
    }
    for (const std::string& name : declared) {
        std::vector<FunctionDecl>& list = *functions.edit(name);
        std::erase_if(list, fromSource);
        if (list.empty()) functions.erase(name);
    }
    sourcePaths.erase(id);
}

// Only file names are compared, so "a/run.txt" finds a source recorded as "b\run.txt". The first
// match in the table's iteration order wins.
int32_t VM::findSource(const std::string& path) const {
    if (path.empty()) return -1;
    const std::string_view wanted = fileNameOf(path);
    for (const auto& [id, recorded] : sourcePaths) {
        if (fileNameOf(recorded) == wanted) return id;
    }
    return -1;
}

bool VM::hasFunction(const std::string& name) const {
    const auto it = functions.find(name);
    if (it == functions.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(),
                       [](const FunctionDecl& d) { return d.enabled; });
}

// Declarations are disabled, not removed, so they still count for functionInfo and funcDeclRead. A
// second call finds hasFunction false and returns false.
bool VM::undefFunction(const std::string& name) {
    // Disabling what is already disabled changes nothing.
    if (!hasFunction(name)) return false;
    for (FunctionDecl& d : *functions.edit(name))
        d.enabled = false;
    return true;
}

bool VM::funcDeclRead(const std::string& name, std::string& options) const {
    const auto it = functions.find(name);
    // Only the first declaration is read; a name whose declarations are all disabled still counts
    // as found.
    if (it == functions.end() || it->second.empty()) return false;
    const FunctionDecl& first = it->second.front();
    options = first.node ? first.node->options : std::string();
    return true;
}

bool VM::funcDeclWrite(const std::string& name, const std::string& options) {
    const auto it = functions.find(name);
    if (it == functions.end() || it->second.empty()) return false;
    FunctionDecl& first = functions.edit(name)->front();
    if (first.node) first.node->options = options;
    // The flags are recomputed from the new text even when there is no node to store it in.
    first.nonoverload = hasOptionWord(options, "nonoverload");
    first.when = hasOptionWord(options, "when");
    return true;
}

bool VM::funcDeclErase(const std::string& name) {
    // Removes every declaration under the name, enabled or not.
    return functions.erase(name) > 0;
}

void VM::setMaxFunctionDepth(int32_t n) {
    // A negative n restores the default; 1 is raised to 2, and any other n, 0 included, is kept as
    // given.
    if (n < 0) {
        functionDepthLimit = kDefaultFunctionDepthLimit;
    } else if (n == 1) {
        functionDepthLimit = 2;
    } else {
        functionDepthLimit = n;
    }
}

std::optional<VM::FunctionInfo> VM::functionInfo(const std::string& name) const {
    const auto it = functions.find(name);
    if (it == functions.end() || it->second.empty()) return std::nullopt;
    const FunctionDecl& first = it->second.front();
    FunctionInfo info;
    info.options = first.node ? first.node->options : std::string();
    // The count covers all declarations, while options and sourceId come from the first alone.
    info.enabledCount = static_cast<int32_t>(std::count_if(
        it->second.begin(), it->second.end(), [](const FunctionDecl& d) { return d.enabled; }));
    info.sourceId = first.sourceId;
    return info;
}

std::vector<std::string> VM::enabledFunctionNames() const {
    std::vector<std::string> names;
    for (const auto& [name, list] : functions) {
        // Names whose declarations are all disabled are left out, as hasFunction leaves them.
        if (std::any_of(list.begin(), list.end(), [](const FunctionDecl& d) { return d.enabled; }))
            names.push_back(name);
    }
    return names;
}
