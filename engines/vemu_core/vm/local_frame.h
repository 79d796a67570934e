// The local variables of one function call, and the stack of them.
//
// A call's frame usually holds a handful of names (_argv, _argc and a few
// more), so it is a flat list searched from the front rather than a tree of
// separately allocated nodes. Variable nodes remember the position where they
// last found their name; the same function tends to create its locals in the
// same order on every call, so that position is usually right in the next
// call too. A remembered position is only a hint: the name there is always
// compared before it is trusted. Frames that grow large get an index by name
// so that lookups stay constant-time however many locals a script makes.
// Entries are allocated one by one and kept when the frame is emptied, so
// adding a variable never moves the others (callers hold pointers to a
// variable while evaluating what may create another), so a frame also has a
// serial number, like the globals' table, that changes only when a variable
// may have gone (removal, emptying): a place remembered with the serial
// stays good while the serial is unchanged.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "syntax/ast.h"
#include "syntax/value.h"
#include "vm/tracked_maps.h"

class LocalFrame {
public:
    // Pair-like, so that code written for a map (it->first, it->second) reads it.
    struct Entry {
        std::string first;
        Value second;
    };

private:
    using Slots = std::vector<std::unique_ptr<Entry>>;
    // Walks the live entries through their owning pointers.
    template <class E, class It>
    class EntryIterator {
    public:
        explicit EntryIterator(It it) : it_(it) {}
        E& operator*() const { return **it_; }
        E* operator->() const { return it_->get(); }
        EntryIterator& operator++() {
            ++it_;
            return *this;
        }
        bool operator==(const EntryIterator& o) const { return it_ == o.it_; }
        bool operator!=(const EntryIterator& o) const { return it_ != o.it_; }

    private:
        It it_;
    };

public:
    using iterator = EntryIterator<Entry, Slots::iterator>;
    using const_iterator = EntryIterator<const Entry, Slots::const_iterator>;

    LocalFrame() = default;
    LocalFrame(const LocalFrame& other) { copyFrom(other); }
    // A move takes the entries, and so the places, along: the serial goes too.
    LocalFrame(LocalFrame&& other) noexcept
        : entries_(std::move(other.entries_)),
          count_(other.count_),
          index_(std::move(other.index_)),
          serial_(other.serial_) {
        other.count_ = 0;
        other.serial_ = nextVariableTableSerial();
    }
    LocalFrame& operator=(const LocalFrame& other) {
        if (this != &other) {
            clear();
            copyFrom(other);
        }
        return *this;
    }
    LocalFrame& operator=(LocalFrame&& other) noexcept {
        entries_ = std::move(other.entries_);
        count_ = other.count_;
        index_ = std::move(other.index_);
        serial_ = other.serial_;
        other.count_ = 0;
        other.serial_ = nextVariableTableSerial();
        return *this;
    }

    uint64_t serial() const { return serial_; }

    iterator begin() { return iterator(entries_.begin()); }
    iterator end() { return iterator(entries_.begin() + static_cast<std::ptrdiff_t>(count_)); }
    const_iterator begin() const { return const_iterator(entries_.begin()); }
    const_iterator end() const {
        return const_iterator(entries_.begin() + static_cast<std::ptrdiff_t>(count_));
    }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    iterator find(std::string_view name) {
        const size_t at = position(name);
        return at == kNone ? end() : iterator(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    }
    const_iterator find(std::string_view name) const {
        const size_t at = position(name);
        return at == kNone ? end()
                           : const_iterator(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    }
    size_t count(std::string_view name) const { return position(name) == kNone ? 0 : 1; }

    // The variable, made void when it did not exist.
    Value& operator[](std::string_view name) {
        const size_t at = position(name);
        return at == kNone ? add(name) : entries_[at]->second;
    }

    // Local names are short (_n, _argv, _count): up to 16 bytes they are
    // compared by two overlapping loads in line instead of a call of memcmp.
    static bool sameName(const std::string& stored, std::string_view name) {
        const size_t n = name.size();
        if (stored.size() != n) return false;
        const char* a = stored.data();
        const char* b = name.data();
        if (n >= 8) {
            if (n > 16) return std::memcmp(a, b, n) == 0;
            return load<uint64_t>(a) == load<uint64_t>(b) &&
                   load<uint64_t>(a + n - 8) == load<uint64_t>(b + n - 8);
        }
        if (n >= 4) {
            return load<uint32_t>(a) == load<uint32_t>(b) &&
                   load<uint32_t>(a + n - 4) == load<uint32_t>(b + n - 4);
        }
        // One to three bytes: the first, middle and last cover them all.
        return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
    }

    // The variable, or null; `hint` is where the caller found the name last
    // time and is updated to where it is now.
    // The remembered position is tried in line, without the search's cost
    // of entry.
    Value* find(std::string_view name, uint32_t& hint) {
        if (hint < count_ && sameName(entries_[hint]->first, name)) return &entries_[hint]->second;
        return search(name, hint);
    }
    Value& slot(std::string_view name, uint32_t& hint) {
        if (Value* found = find(name, hint)) return *found;
        hint = static_cast<uint32_t>(count_);
        return add(name);
    }

    // As find and slot, through a place remembered in `cache`: good while
    // the frame's serial is unchanged, and otherwise found again from the
    // remembered position.
    // Only the test of the serial is in line: callers in loops stay small.
    Value* find(std::string_view name, AST::VariableSlotCache& cache) {
        if (cache.tableSerial == serial_) return cache.slot;
        return findAgain(name, cache);
    }
    Value& slot(std::string_view name, AST::VariableSlotCache& cache) {
        if (cache.tableSerial == serial_) return *cache.slot;
        return slotAgain(name, cache);
    }

    // A variable the caller knows is not in the frame yet (a new call's
    // _argc), made void without searching for it.
    Value& addAbsent(std::string_view name) { return add(name); }
    // As addAbsent, but the value is either void or an empty array holding
    // the storage an array of the last call left in that entry, to be
    // filled again (a new call's _argv).
    Value& addAbsentArray(std::string_view name) { return add(name, true); }

    size_t erase(std::string_view name);
    // Forgets every variable; the entries stay allocated for the next call,
    // and an array of its own keeps its emptied storage there (the elements
    // go at once).
    void clear();

private:
    static constexpr size_t kNone = SIZE_MAX;

    template <class Word>
    static Word load(const char* p) {
        Word w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }
    // Above this many variables a frame keeps an index by name.
    static constexpr size_t kIndexedFrom = 24;

    void remember(AST::VariableSlotCache& cache, Value* found) const {
        cache.tableSerial = serial_;
        cache.slot = found;
    }

    Value* findAgain(std::string_view name, AST::VariableSlotCache& cache);
    [[gnu::noinline]] Value* search(std::string_view name, uint32_t& hint);
    Value& slotAgain(std::string_view name, AST::VariableSlotCache& cache);
    size_t position(std::string_view name) const;
    Value& add(std::string_view name, bool keepArray = false) {
        // The common case in line: a small frame reusing an entry that a
        // finished call left behind.
        if (count_ < entries_.size() && count_ < kIndexedFrom && !index_) {
            Entry& entry = *entries_[count_++];
            if (!sameName(entry.first, name)) entry.first.assign(name);
            // A finished call may have left an empty array's storage.
            if (!keepArray && !entry.second.isVoid()) entry.second.reset();
            return entry.second;
        }
        return addEntry(name);
    }
    Value& addEntry(std::string_view name);
    void rebuildIndex();
    void copyFrom(const LocalFrame& other);

    // Each entry is allocated once and never moves; the first count_ are
    // live, the rest wait to be reused.
    Slots entries_;
    size_t count_ = 0;
    // Looked up by view, without making a string for each search.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    using NameIndex = std::unordered_map<std::string, size_t, NameHash, std::equal_to<>>;
    std::unique_ptr<NameIndex> index_;
    uint64_t serial_ = nextVariableTableSerial();
};

// The frames of the calls in progress, innermost last. A returning call's
// frame is emptied but kept, so the next call at that depth reuses its
// storage instead of allocating anew.
class FrameStack {
public:
    LocalFrame& emplace_back() {
        if (depth_ == frames_.size()) frames_.emplace_back();
        return frames_[depth_++];
    }
    void pop_back() { frames_[--depth_].clear(); }
    LocalFrame& back() { return frames_[depth_ - 1]; }
    const LocalFrame& back() const { return frames_[depth_ - 1]; }
    LocalFrame& operator[](size_t i) { return frames_[i]; }
    const LocalFrame& operator[](size_t i) const { return frames_[i]; }
    size_t size() const { return depth_; }
    bool empty() const { return depth_ == 0; }

private:
    std::vector<LocalFrame> frames_;
    size_t depth_ = 0;
};
