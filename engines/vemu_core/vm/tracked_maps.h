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

// A map whose every access that could change it (any non-const access)
// advances tableGeneration(). Reads through a const reference count nothing.
template <class Key, class T>
class GenerationMap : public std::map<Key, T> {
    using Base = std::map<Key, T>;

public:
    using Base::Base;
    GenerationMap() = default;
    GenerationMap(const GenerationMap&) = default;
    GenerationMap(GenerationMap&&) = default;
    GenerationMap& operator=(const GenerationMap& other) {
        changed();
        Base::operator=(other);
        return *this;
    }
    GenerationMap& operator=(GenerationMap&& other) {
        changed();
        Base::operator=(std::move(other));
        return *this;
    }

    T& operator[](const Key& k) {
        changed();
        return Base::operator[](k);
    }
    T& operator[](Key&& k) {
        changed();
        return Base::operator[](std::move(k));
    }
    T& at(const Key& k) {
        changed();
        return Base::at(k);
    }
    const T& at(const Key& k) const { return Base::at(k); }
    typename Base::iterator find(const Key& k) {
        changed();
        return Base::find(k);
    }
    typename Base::const_iterator find(const Key& k) const { return Base::find(k); }
    typename Base::iterator begin() noexcept {
        changed();
        return Base::begin();
    }
    typename Base::const_iterator begin() const noexcept { return Base::begin(); }
    typename Base::iterator lower_bound(const Key& k) {
        changed();
        return Base::lower_bound(k);
    }
    typename Base::const_iterator lower_bound(const Key& k) const { return Base::lower_bound(k); }
    typename Base::iterator upper_bound(const Key& k) {
        changed();
        return Base::upper_bound(k);
    }
    typename Base::const_iterator upper_bound(const Key& k) const { return Base::upper_bound(k); }
    template <class... A>
    auto erase(A&&... a) {
        changed();
        return Base::erase(std::forward<A>(a)...);
    }
    template <class... A>
    auto insert(A&&... a) {
        changed();
        return Base::insert(std::forward<A>(a)...);
    }
    template <class... A>
    auto emplace(A&&... a) {
        changed();
        return Base::emplace(std::forward<A>(a)...);
    }
    template <class... A>
    auto try_emplace(A&&... a) {
        changed();
        return Base::try_emplace(std::forward<A>(a)...);
    }
    template <class... A>
    auto insert_or_assign(A&&... a) {
        changed();
        return Base::insert_or_assign(std::forward<A>(a)...);
    }
    void clear() noexcept {
        changed();
        Base::clear();
    }

private:
    static void changed() { ++tableGeneration(); }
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
