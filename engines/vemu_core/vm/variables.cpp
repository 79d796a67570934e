// Variables, their scope and their pseudo-array delimiters.
#include "vm/vm.h"
#include "vm/vm_internal.h"

#include <utility>

namespace {

// Local delimiters live in the frame beside the variables, under a key no
// script name can spell, so they vanish with the frame.
std::string localDelimiterKey(const std::string& name) {
    return "\x1F"
           "delimiter:" +
           name;
}

}  // namespace

bool VM::isLocalName(const std::string& name) const {
    return !name.empty() && name[0] == '_' && !localFrames.empty();
}

VM::Frame& VM::scopeOf(const std::string& name) {
    return isLocalName(name) ? localFrames.back() : globals;
}

void VM::setVariable(const std::string& name, Value value) {
    scopeOf(name)[name] = std::move(value);
}

Value* VM::findVariable(const std::string& name) {
    Frame& scope = scopeOf(name);
    const auto it = scope.find(name);
    return it == scope.end() ? nullptr : &it->second;
}

const Value* VM::findVariable(const std::string& name) const {
    const Frame& scope = isLocalName(name) ? localFrames.back() : globals;
    const auto it = scope.find(name);
    return it == scope.end() ? nullptr : &it->second;
}

Value* VM::findVariable(const std::string& name, AST::VariableSlotCache& cache) {
    Frame& scope = scopeOf(name);
    if (cache.tableSerial == scope.serial()) return cache.slot;
    const auto it = std::as_const(scope).find(name);
    // A missing name is not remembered: it may be added later.
    if (it == scope.end()) return nullptr;
    cache.tableSerial = scope.serial();
    cache.slot = const_cast<Value*>(&it->second);
    return cache.slot;
}

Value& VM::variableSlot(const std::string& name, AST::VariableSlotCache& cache) {
    Frame& scope = scopeOf(name);
    if (cache.tableSerial == scope.serial()) return *cache.slot;
    Value& slot = scope[name];
    cache.tableSerial = scope.serial();
    cache.slot = &slot;
    return slot;
}

Value& VM::variableSlot(const std::string& name) {
    return scopeOf(name)[name];
}

Value VM::getVariable(const std::string& name) const {
    const Value* found = findVariable(name);
    return found ? *found : Value();
}

void VM::setReferences(const std::vector<std::string>& refs) {
    references.clear();
    references.reserve(refs.size());
    for (const std::string& r : refs)
        references.emplace_back(r);
}

std::string VM::variableDelimiter(const std::string& name) const {
    if (isLocalName(name)) {
        const Frame& frame = localFrames.back();
        const auto it = frame.find(localDelimiterKey(name));
        return it == frame.end() ? std::string(",") : it->second.asString();
    }
    const auto it = delimiters.find(name);
    return it == delimiters.end() ? std::string(",") : it->second;
}

void VM::setVariableDelimiter(const std::string& name, const std::string& delimiter) {
    if (isLocalName(name)) {
        localFrames.back()[localDelimiterKey(name)] = Value(delimiter);
    } else {
        delimiters[name] = delimiter;
    }
}

bool VM::hasGlobal(const std::string& name) const {
    return globals.count(name) != 0;
}

bool VM::eraseGlobal(const std::string& name) {
    delimiters.erase(name);
    return globals.erase(name) != 0;
}

std::vector<std::string> VM::globalNames() const {
    return vm_internal::keysOf(globals);
}
