// Reading the older binary store hoardbox_store.bin, fed in chunks of any
// size: "THB1", a record count, then records of three little-endian 32-bit
// lengths (ghost, name, value) followed by those bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace hoardbox {

enum class LegacyStorePhase { header, lengths, fields, done };

struct LegacyStoreReader {
    LegacyStorePhase phase = LegacyStorePhase::header;
    std::string part;  // bytes of the header, lengths or fields gathered so far
    uint32_t records_left = 0;
    uint32_t ghost_length = 0;
    uint32_t name_length = 0;
    uint32_t value_length = 0;
};

// Takes the next bytes; each whole record is stored at once. A wrong magic,
// a count of 0 or a field over its limit ends the reading (records before
// it stay); a file that ends inside a record just stops.
// Throws std::bad_alloc when memory runs out.
void legacy_reader_feed(LegacyStoreReader* reader, const char* bytes, size_t count);

}  // namespace hoardbox
