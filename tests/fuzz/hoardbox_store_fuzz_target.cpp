// Fuzz entry point for the store-file readers of Hoardbox: any bytes, read
// as values.dat and as hoardbox_store.bin and fed in pieces of any size,
// must leave a store whose every entry has a ghost and a value and can be
// found by its pair, and must read the same whatever the pieces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "hoardbox/legacy_store_reader.h"
#include "hoardbox/value_store.h"
#include "hoardbox/values_file_reader.h"

namespace {

// Every entry, in list order, as one text, and the store emptied; aborts on
// a broken entry.
std::string takeStore() {
    std::string snapshot;
    for (const hoardbox::ValueEntry* e = hoardbox::g_entries; e != nullptr; e = e->next) {
        if (*e->ghost == '\0' || *e->value == '\0') std::abort();
        if (hoardbox::find_entry(e->ghost, e->name) != e) std::abort();
        snapshot += std::string(e->ghost) + '\0' + e->name + '\0' + e->value + '\0';
    }
    hoardbox::free_entries();
    return snapshot;
}

template <typename Feed>
void feedInPieces(const char* bytes, size_t size, size_t piece, Feed&& feed) {
    for (size_t offset = 0; offset < size; offset += piece)
        feed(bytes + offset, piece < size - offset ? piece : size - offset);
}

std::string readValuesFile(const char* bytes, size_t size, size_t piece) {
    hoardbox::ValuesFileReader reader;
    feedInPieces(bytes, size, piece, [&reader](const char* chunk, size_t count) {
        hoardbox::values_reader_feed(&reader, chunk, count);
    });
    const bool known = hoardbox::values_reader_finish(&reader);
    return std::string(1, known ? 'k' : 'u') + takeStore();
}

std::string readLegacyStore(const char* bytes, size_t size, size_t piece) {
    hoardbox::LegacyStoreReader reader;
    feedInPieces(bytes, size, piece, [&reader](const char* chunk, size_t count) {
        hoardbox::legacy_reader_feed(&reader, chunk, count);
    });
    return takeStore();
}

}  // namespace

// The first byte chooses the size of the pieces; the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = data[0] % 64 + 1;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    const size_t whole = length == 0 ? 1 : length;
    if (readValuesFile(bytes, length, whole) != readValuesFile(bytes, length, piece)) std::abort();
    if (readLegacyStore(bytes, length, whole) != readLegacyStore(bytes, length, piece)) std::abort();
    return 0;
}
