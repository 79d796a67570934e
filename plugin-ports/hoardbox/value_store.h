// The store in memory: one entry per (ghost, name) pair, oldest first, held
// in malloc'ed nodes. set_value is the only road by which entries change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace hoardbox {

struct ValueEntry {
    char* ghost;  // never empty
    char* name;   // may be empty
    char* value;  // never empty: an empty value deletes the pair
    ValueEntry* next;
    // Kept beside the list so that updates, deletions and loads of large
    // stores do not walk the whole list per pair.
    ValueEntry* previous;
    ValueEntry* bucket_next;
    uint64_t key_hash;
};

// The entries in insertion order; an update keeps an entry's place.
extern ValueEntry* g_entries;
// The store has changed since it was last loaded or saved.
extern bool g_dirty;

// A malloc'ed copy of a NUL-terminated text, or null when memory ran out.
char* copy_text(const char* text);

// Stores, replaces or (with an empty or null value) deletes one pair.
// 1 on success; 0 for a null or empty ghost, a null name, or no memory.
int set_value(const char* ghost, const char* name, const char* value);

// The entry of the pair, or null.
const ValueEntry* find_entry(const char* ghost, const char* name);

// Whether any entry belongs to the ghost.
bool ghost_has_entries(const char* ghost);

// The entries grouped by ghost: the ghosts in the order of their first
// entry, each group in list order. Throws std::bad_alloc when memory runs out.
using GhostGroups = std::vector<std::vector<const ValueEntry*>>;
GhostGroups entries_by_ghost();

// Frees every entry; the store is empty afterwards.
void free_entries();

}  // namespace hoardbox
