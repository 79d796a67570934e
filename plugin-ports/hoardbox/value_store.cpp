/*
 * Holds the store as a doubly linked list of malloc'ed entries in insertion order, plus an
 * optional hash index over (ghost, name) whose chains run through bucket_next. set_value finds a
 * pair through the index, or through the list when there is no index, then replaces the value,
 * appends a new entry or removes one. append_entry and remove_entry keep the list, its tail, the
 * count and the index in step. The index is rebuilt from the list each time it grows, so the list
 * alone decides which entries exist.
 */
#include "hoardbox/value_store.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace hoardbox {

ValueEntry* g_entries = nullptr;
bool g_dirty = false;

namespace {

constexpr size_t k_first_bucket_count = 64;

// The last entry, so an append needs no walk; it is null exactly when g_entries is null.
ValueEntry* g_entry_tail = nullptr;
// Hash index over (ghost, name). When it cannot grow for lack of memory the
// chains only get longer; when it was never allocated, lookups walk the list.
ValueEntry** g_buckets = nullptr;
// While g_buckets is set this is a power of two (64, then doubled), so hash & (count - 1) picks a
// bucket.
size_t g_bucket_count = 0;
size_t g_entry_count = 0;

// Mixes the ghost's bytes, one zero byte, then the name's bytes into 64 bits, with an xor and a
// multiply per byte.
uint64_t key_hash_of(const char* ghost, const char* name) {
    uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    for (const char* p = ghost; *p != '\0'; ++p)
        mix(static_cast<unsigned char>(*p));
    mix(0);  // keeps ("ab", "c") apart from ("a", "bc")
    for (const char* p = name; *p != '\0'; ++p)
        mix(static_cast<unsigned char>(*p));
    return hash;
}

// The hash is compared first, so most non-matching entries are rejected without a string compare.
bool same_pair(const ValueEntry* entry, const char* ghost, const char* name, uint64_t hash) {
    return entry->key_hash == hash && std::strcmp(entry->ghost, ghost) == 0 &&
           std::strcmp(entry->name, name) == 0;
}

ValueEntry* lookup(const char* ghost, const char* name, uint64_t hash) {
    // With no index the whole list is the one chain to walk, followed through next instead of
    // bucket_next.
    ValueEntry* entry = g_buckets != nullptr ? g_buckets[hash & (g_bucket_count - 1)] : g_entries;
    for (; entry != nullptr; entry = g_buckets != nullptr ? entry->bucket_next : entry->next)
        if (same_pair(entry, ghost, name, hash)) return entry;
    return nullptr;
}

void link_into_bucket(ValueEntry* entry) {
    ValueEntry*& head = g_buckets[entry->key_hash & (g_bucket_count - 1)];
    entry->bucket_next = head;
    head = entry;
}

// Doubles the index (or makes the first one) when it is full; on failure
// the old index stays in use.
void grow_index() {
    // Keeps the entries at no more than one per bucket: with 64 buckets and 64 entries, the 65th
    // append grows the index to 128.
    if (g_buckets != nullptr && g_entry_count < g_bucket_count) return;
    const size_t count = g_buckets == nullptr ? k_first_bucket_count : g_bucket_count * 2;
    auto** buckets = static_cast<ValueEntry**>(std::calloc(count, sizeof(ValueEntry*)));
    if (buckets == nullptr) return;
    std::free(g_buckets);
    g_buckets = buckets;
    g_bucket_count = count;
    for (ValueEntry* entry = g_entries; entry != nullptr; entry = entry->next)
        link_into_bucket(entry);
}

void unlink_from_bucket(ValueEntry* entry) {
    if (g_buckets == nullptr) return;
    ValueEntry** link = &g_buckets[entry->key_hash & (g_bucket_count - 1)];
    // This stops only on finding the entry, which holds because every listed entry is linked into
    // its bucket whenever an index exists.
    while (*link != entry)
        link = &(*link)->bucket_next;
    *link = entry->bucket_next;
}

void free_entry(ValueEntry* entry) {
    std::free(entry->ghost);
    std::free(entry->name);
    std::free(entry->value);
    std::free(entry);
}

int append_entry(const char* ghost, const char* name, const char* value, uint64_t hash) {
    auto* entry = static_cast<ValueEntry*>(std::calloc(1, sizeof(ValueEntry)));
    if (entry == nullptr) return 0;
    entry->ghost = copy_text(ghost);
    entry->name = copy_text(name);
    entry->value = copy_text(value);
    if (entry->ghost == nullptr || entry->name == nullptr || entry->value == nullptr) {
        free_entry(entry);
        return 0;
    }
    entry->key_hash = hash;
    // The index grows before the new entry joins the list, so the rebuild leaves it out and the
    // link below adds it just once.
    grow_index();
    entry->previous = g_entry_tail;
    if (g_entry_tail != nullptr)
        g_entry_tail->next = entry;
    else
        g_entries = entry;
    g_entry_tail = entry;
    if (g_buckets != nullptr) link_into_bucket(entry);
    ++g_entry_count;
    return 1;
}

void remove_entry(ValueEntry* entry) {
    unlink_from_bucket(entry);
    if (entry->previous != nullptr)
        entry->previous->next = entry->next;
    else
        g_entries = entry->next;
    if (entry->next != nullptr)
        entry->next->previous = entry->previous;
    else
        g_entry_tail = entry->previous;
    --g_entry_count;
    free_entry(entry);
}

}  // namespace

char* copy_text(const char* text) {
    const size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(size));
    if (copy != nullptr) std::memcpy(copy, text, size);
    return copy;
}

int set_value(const char* ghost, const char* name, const char* value) {
    // An empty name is a valid key; only the ghost must be non-empty.
    if (ghost == nullptr || *ghost == '\0' || name == nullptr) return 0;
    const uint64_t hash = key_hash_of(ghost, name);
    ValueEntry* entry = lookup(ghost, name, hash);
    // Deleting a pair that does not exist still succeeds.
    if (value == nullptr || *value == '\0') {
        if (entry != nullptr) remove_entry(entry);
        return 1;
    }
    if (entry == nullptr) return append_entry(ghost, name, value, hash);
    // The copy is made before the old value is freed, so a lack of memory leaves the old value in
    // place.
    char* copy = copy_text(value);
    if (copy == nullptr) return 0;
    std::free(entry->value);
    entry->value = copy;
    return 1;
}

const ValueEntry* find_entry(const char* ghost, const char* name) {
    return lookup(ghost, name, key_hash_of(ghost, name));
}

bool ghost_has_entries(const char* ghost) {
    for (const ValueEntry* entry = g_entries; entry != nullptr; entry = entry->next)
        if (std::strcmp(entry->ghost, ghost) == 0) return true;
    return false;
}

GhostGroups entries_by_ghost() {
    GhostGroups groups;
    std::unordered_map<std::string_view, size_t> group_of;
    for (const ValueEntry* entry = g_entries; entry != nullptr; entry = entry->next) {
        // Keys are views of the entries' own ghost strings, valid for the whole walk; each new
        // ghost takes the next group index, so the groups follow first appearance.
        const auto [place, added] = group_of.try_emplace(entry->ghost, groups.size());
        if (added) groups.emplace_back();
        groups[place->second].push_back(entry);
    }
    return groups;
}

// Leaves g_dirty untouched.
void free_entries() {
    while (g_entries != nullptr) {
        ValueEntry* next = g_entries->next;
        free_entry(g_entries);
        g_entries = next;
    }
    g_entry_tail = nullptr;
    g_entry_count = 0;
    std::free(g_buckets);
    g_buckets = nullptr;
    g_bucket_count = 0;
}

}  // namespace hoardbox
