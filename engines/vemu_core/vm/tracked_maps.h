// Maps that tell the interpreter's caches when they may have changed. Call
// sites remember what a name resolved to, and variable nodes where a
// variable is stored; built-ins and the dictionary manager change the
// function table, the built-in table and the variable tables directly, so the
// tables themselves record every change that could make such a memory wrong.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

// A process-wide number that grows with every change of any function or
// built-in table; a cached call target is valid while it is unchanged.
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

// Serial numbers of variable tables (globals and local frames), unique in the
// process, so that a remembered place can never be mistaken for one in
// another table.
inline uint64_t nextVariableTableSerial() {
    static uint64_t last = 0;
    return ++last;
}

// A table of variables. Its serial number identifies the set of storage
// places it holds: adding a variable keeps every other place where it is, so
// the serial stays; anything that can remove one (erase, clear, assignment)
// gives the table a new serial. A variable node remembers the serial with
// the place it found, and trusts the place only while the serial matches.
template <class T>
class SerialMap : public std::map<std::string, T> {
    using Base = std::map<std::string, T>;

public:
    using Base::Base;
    SerialMap() = default;
    SerialMap(const SerialMap& other) : Base(other) {}
    // A move takes the nodes, and so the places, along: the serial goes with them.
    SerialMap(SerialMap&& other) noexcept : Base(std::move(other)), serial_(other.serial_) {
        other.serial_ = nextSerial();
    }
    SerialMap& operator=(const SerialMap& other) {
        Base::operator=(other);
        serial_ = nextSerial();
        return *this;
    }
    SerialMap& operator=(SerialMap&& other) noexcept {
        Base::operator=(std::move(other));
        serial_ = other.serial_;
        other.serial_ = nextSerial();
        return *this;
    }

    template <class... A>
    auto erase(A&&... a) {
        serial_ = nextSerial();
        return Base::erase(std::forward<A>(a)...);
    }
    template <class... A>
    auto extract(A&&... a) {
        serial_ = nextSerial();
        return Base::extract(std::forward<A>(a)...);
    }
    void clear() noexcept {
        serial_ = nextSerial();
        Base::clear();
    }
    void swap(SerialMap& other) noexcept {
        Base::swap(other);
        std::swap(serial_, other.serial_);
    }

    uint64_t serial() const { return serial_; }

private:
    static uint64_t nextSerial() { return nextVariableTableSerial(); }

    uint64_t serial_ = nextSerial();
};
