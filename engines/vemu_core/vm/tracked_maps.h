// The interpreter's caches and pools, and what keeps each of them right.
//
// This file holds the two counters that the caches are checked against and
// the maps that advance them. Below is every cache and pool on the path of
// a call or of a node: its owner, exactly what invalidates it, and why its
// counter has the scope it has. The interpreter runs on one thread (the
// engine's worker), one VM at a time, so the counters are plain integers.
//
// Counters
//  - tableGeneration(), process-wide: advanced by every change of any VM's
//    function table or built-in table, which are GenerationMaps (below): an
//    insertion or assignment through [], an edit of an entry, an erase that
//    removes one; and by the destruction of every VM (VM::~VM). Reads never
//    advance it. It only grows and is shared by all VMs, so a remembered (VM
//    address, generation) pair can never match a later state: not for a
//    syntax tree registered in two VMs (the pair names one of them), and not
//    in a VM made where a destroyed one stood (the generation moved when the
//    old one went, whether or not the new one ever changes a table).
//  - Variable table serials (nextVariableTableSerial), process-wide: each
//    table (a VM's globals, every local frame) holds a number that no other
//    table anywhere has had, renewed whenever a variable's storage may have
//    gone. A remembered place carries only this number, no owner, so the
//    number alone must tell one VM's globals from its frames and from any
//    other VM's tables.
//
// Caches checked against a counter
//  1. Call-site targets: CallNode::target, targetOwner, targetGeneration
//     (syntax/ast.h), set by VM::resolveCallAt (a step of VM::callFunction)
//     for a call node. Trusted only
//     when targetOwner is this VM and targetGeneration is the current
//     generation. The target belongs to the VM (2): a node that owned it
//     would, through a function calling itself, own its own tree.
//  2. Resolutions by name: VM::resolvedCalls_, all made at
//     resolvedGeneration_ (vm/calls.cpp). Each (AST::CallTarget) holds the
//     built-in's entry in VM::builtins (std::map entries never move, and
//     every change of that table advances the generation), or copies of the
//     enabled declarations, which co-own their trees. The first resolution
//     after the generation moved empties the map.
//  3. Retired resolutions: CallTarget::heldByRunningCalls. When the map of
//     (2) is emptied, a resolution with user-function calls still running
//     (CallTarget::runningCalls) holds itself there; the others go at once,
//     with the declarations only they held. The last running call of a
//     retired resolution lets it go as it ends, however it ends. So a
//     replaced declaration lives exactly as long as a call runs it.
//  4. Prepared log lines: CallTarget::lookingLines, foundLine (with the
//     number of enabled declarations) and completePrefix, made with their
//     resolution and gone with it; completePrefix is read when the call
//     ends, one more reason a running call keeps its resolution (3). Also
//     VM::ParsedEmbedding::parseLog (9), written again at each evaluation.
//  5. Variable places: VariableSlotCache::tableSerial and slot, in variable,
//     assignment and element nodes, set by VM::findVariable and
//     VM::variableSlot (vm/vm.h, vm/local_frame.h). Trusted while the table
//     the variable was found in has the same serial. Adding a variable never
//     moves another (map entries and frame entries are allocated one by
//     one), so only what may remove one renews the serial: for the globals
//     (SerialMap, below, which offers no other way to remove an entry)
//     erase and clear; for a frame (LocalFrame) erase and clear (a copy
//     assigned clears first), and a frame is cleared whenever its call
//     returns. A LocalFrame moved carries the number along with the
//     entries, and the frame moved from gets a new one. A missing name
//     is never remembered.
//  6. Frame position hints: VariableSlotCache::localHint, where a local was
//     last found in a frame. Used when (5) fails, which for a local is in
//     every new call: the function's next call usually makes its locals in
//     the same order. The name at that position is compared before use, so
//     nothing invalidates a hint; any number is safe.
//
// Caches that never go stale
//  7. Literal constants: LiteralNode::constant_, the value of a number or
//     of a string without "%(" or "%[", made on first use. The text never
//     changes after parsing.
//  8. Output rule of call statements: CallNode::outputSuppressed, decided on
//     first use from the node's name, which never changes, and a fixed set.
//  9. Parsed embeddings: VM::parsedEmbeddings_ (vm/interpolation.cpp), the
//     tree and parse log of each "%(...)" text. A text always parses the
//     same way, and the trees' own caches follow (1) and (5). Owned by the
//     VM and gone with it. Bounded: emptied whole at kMaxParsedEmbeddings
//     texts; trees being evaluated are held by their evaluation.
// 10. Clock countdown: VM::clockCountdown_, the nodes left before the clock
//     is read for the run's time limit, and VM::timedOut_. Refilled to
//     kNodesPerClockCheck at the start of each run (the outermost call) and
//     at each reading; set to 1 when a built-in returns, since a built-in
//     may take any time (or move a test's clock), and at each question of
//     VM::mayContinueAfterWork, whose callers space their questions by work
//     of their own. timedOut_ stays set until the next run starts.
//
// Pools: storage kept for reuse, with nothing to invalidate
// 11. Argument lists: VM::argumentLists_ (vm/call_node.cpp), one per
//     nesting of calls being evaluated. A call uses the next one and leaves
//     it emptied (values released, room kept); at most kMaxCallDepth are
//     kept.
// 12. Frames: FrameStack keeps the frame of a returned call, emptied, for
//     the next call at that depth, and LocalFrame keeps its entries (and
//     their names' storage) for the next variables; they grow to the
//     deepest and largest call made. Frames above kIndexedFrom variables
//     keep an index by name, rebuilt on erase and dropped on clear. A
//     cleared entry whose value was an array of its own with room for at
//     most 64 elements keeps that storage, emptied (the elements are
//     released at once), so that the next call at that depth fills its
//     _argv there; an entry reused for any other variable is made void.
// 13. Array boxes: Value's thread_local pool (syntax/value.cpp), at most 64
//     boxes whose element lists keep room for at most 64 elements, taken by
//     arrays that are made and then filled (a call's _argv when its frame
//     entry kept no storage, see 12), which then find the room already
//     there. Per thread, not per VM: values have no
//     VM. Once the pool is gone (thread or program exit), boxes are
//     freed directly.
// 14. Node pool (syntax/node_pool.h): thread_local lists of released
//     chunks by size and 64 KiB blocks never given back, for syntax tree
//     nodes and their lists; what a released tree held serves the next one.
//     Off under AddressSanitizer, so that a node used after its release is
//     caught.
//
// Process-wide state that is not a cache: the random engine
// (syntax/rng.h), the numbering of traced STRSTR and SPLIT calls
// (TraceCounter), the spellings of operators of hand-built nodes
// (syntax/ast.cpp). The diagnostic buffer is described in
// base/diagnostic_log.h.
#pragma once

#include <cstdint>
#include <map>
#include <string>

// The table generation (see above): a cached call target is valid while it
// is unchanged.
inline uint64_t& tableGeneration() {
    static uint64_t generation = 1;
    return generation;
}

// A map that advances tableGeneration() whenever it changes. It is a
// wrapper, not a std::map, so that no access can change it unseen, and no
// read counts as a change: every read is const, whether or not the map
// itself is, and the only ways in for writing are the three below.
template <class Key, class T>
class GenerationMap {
    using Map = std::map<Key, T>;

public:
    using const_iterator = typename Map::const_iterator;

    GenerationMap() = default;
    GenerationMap(const GenerationMap&) = delete;
    GenerationMap& operator=(const GenerationMap&) = delete;

    // Reads.
    const_iterator find(const Key& k) const { return map_.find(k); }
    const T& at(const Key& k) const { return map_.at(k); }
    size_t count(const Key& k) const { return map_.count(k); }
    const_iterator begin() const noexcept { return map_.begin(); }
    const_iterator end() const noexcept { return map_.end(); }
    size_t size() const noexcept { return map_.size(); }
    bool empty() const noexcept { return map_.empty(); }

    // Changes. The entry, made when it is missing, for the caller to assign
    // or change.
    T& operator[](const Key& k) {
        changed();
        return map_[k];
    }
    // The entry for the caller to change, or null (and nothing changed) when
    // there is none. The change is made at once, before anything that could
    // resolve a call runs.
    T* edit(const Key& k) {
        const auto it = map_.find(k);
        if (it == map_.end()) return nullptr;
        changed();
        return &it->second;
    }
    // The number of entries removed (0 or 1).
    size_t erase(const Key& k) {
        const size_t removed = map_.erase(k);
        if (removed != 0) changed();
        return removed;
    }

private:
    static void changed() { ++tableGeneration(); }

    Map map_;
};

// Serial numbers of variable tables (see above): unique in the process, so
// that a remembered place can never be mistaken for one in another table.
inline uint64_t nextVariableTableSerial() {
    static uint64_t last = 0;
    return ++last;
}

// A table of variables. Its serial number identifies the set of storage
// places it holds: adding a variable keeps every other place where it is, so
// the serial stays; anything that can remove one (erase, clear) gives the
// table a new serial. A variable node remembers the serial with the place it
// found, and trusts the place only while the serial matches.
//
// It is a wrapper, not a std::map, so that no access can remove an entry
// unseen: the only ways to change the set of entries are the three below.
// Iterators that are not const give a variable's value to change, which
// moves no place; they reach nothing that could remove an entry. Copying and
// moving are deleted: nothing needs them, and each would need a rule of its
// own for the serial.
template <class T>
class SerialMap {
    using Map = std::map<std::string, T>;

public:
    using iterator = typename Map::iterator;
    using const_iterator = typename Map::const_iterator;

    SerialMap() = default;
    SerialMap(const SerialMap&) = delete;
    SerialMap& operator=(const SerialMap&) = delete;

    // Reads, and the values to change in place.
    const_iterator find(const std::string& name) const { return map_.find(name); }
    iterator find(const std::string& name) { return map_.find(name); }
    size_t count(const std::string& name) const { return map_.count(name); }
    const_iterator begin() const noexcept { return map_.begin(); }
    const_iterator end() const noexcept { return map_.end(); }
    iterator begin() noexcept { return map_.begin(); }
    iterator end() noexcept { return map_.end(); }
    size_t size() const noexcept { return map_.size(); }
    bool empty() const noexcept { return map_.empty(); }
    uint64_t serial() const { return serial_; }

    // Changes of the entries. The entry, made when it is missing: an
    // addition moves no other place, so the serial stays.
    T& operator[](const std::string& name) { return map_[name]; }
    // The number of entries removed (0 or 1); a name that was missing
    // removes nothing and keeps the serial.
    size_t erase(const std::string& name) {
        const size_t removed = map_.erase(name);
        if (removed != 0) serial_ = nextVariableTableSerial();
        return removed;
    }
    void clear() noexcept {
        serial_ = nextVariableTableSerial();
        map_.clear();
    }

private:
    Map map_;
    uint64_t serial_ = nextVariableTableSerial();
};
