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

// Writes through variableSlot, so a "_" name with a frame open creates or overwrites an entry in
// the innermost frame, and any other name a global.
void VM::setVariable(const std::string& name, Value value) {
    variableSlot(name) = std::move(value);
}

// A local name is looked up only in the innermost frame, with no fall back to globals: "_a"
// missing there gives null even when a global "_a" exists. With no frame open, "_a" is searched
// among the globals.
Value* VM::findVariable(const std::string& name) {
    if (isLocalName(name)) {
        LocalFrame& frame = localFrames.back();
        const auto it = frame.find(name);
        return it == frame.end() ? nullptr : &it->second;
    }
    const auto it = globals.find(name);
    return it == globals.end() ? nullptr : &it->second;
}

const Value* VM::findVariable(const std::string& name) const {
    // The mutable overload only looks entries up and inserts none, so neither table changes
    // through this call.
    return const_cast<VM*>(this)->findVariable(name);
}

// A miss leaves `cache` as it was, so the next lookup searches again instead of trusting a stale
// slot.
Value* VM::searchGlobal(const std::string& name, AST::VariableSlotCache& cache) {
    const auto it = globals.find(name);
    if (it == globals.end()) return nullptr;  // not remembered: it may be added later
    cache.tableSerial = globals.serial();
    cache.slot = &it->second;
    return cache.slot;
}

// The serial is read after operator[] has created any missing entry, so the cache records the
// table as it stands with the new slot.
Value& VM::placeGlobal(const std::string& name, AST::VariableSlotCache& cache) {
    cache.slot = &globals[name];
    cache.tableSerial = globals.serial();
    return *cache.slot;
}

Value& VM::variableSlot(const std::string& name) {
    return isLocalName(name) ? localFrames.back()[name] : globals[name];
}

// A missing variable reads as a default-constructed Value; a found one is copied out.
Value VM::getVariable(const std::string& name) const {
    const Value* found = findVariable(name);
    return found ? *found : Value();
}

// Replaces the whole previous list; each name is stored as a text Value.
void VM::setReferences(const std::vector<std::string>& refs) {
    references.clear();
    references.reserve(refs.size());
    for (const std::string& r : refs)
        references.emplace_back(r);
}

// Without a stored delimiter the answer is ",", whatever defaultDelimiter holds. A local one is
// kept as a Value in the frame and read back as text.
std::string VM::variableDelimiter(const std::string& name) const {
    if (isLocalName(name)) {
        const LocalFrame& frame = localFrames.back();
        const auto it = frame.find(localDelimiterKey(name));
        return it == frame.end() ? std::string(",") : it->second.asString();
    }
    const auto it = delimiters.find(name);
    return it == delimiters.end() ? std::string(",") : it->second;
}

// A local delimiter disappears with its frame; a global one stays in `delimiters` until
// eraseGlobal removes it.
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
    // The delimiter is dropped even when no global of that name exists.
    delimiters.erase(name);
    return globals.erase(name) != 0;
}

std::vector<std::string> VM::globalNames() const {
    return vm_internal::keysOf(globals);
}
