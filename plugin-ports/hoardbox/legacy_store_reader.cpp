/*
 * Parses the older binary store incrementally as a small state machine. legacy_reader_feed gathers
 * exactly as many bytes as the current phase needs into part, then hands them to the matching
 * take_ step, which stores a record or picks the next phase. The reader keeps its state between
 * calls, so a header, length block or record split across chunks is completed by the next feed.
 * Phases go header, then lengths and fields in turn, until the count is used up or a check sets
 * done.
 */
#include "hoardbox/legacy_store_reader.h"

#include <algorithm>
#include <string_view>

#include "hoardbox/hoardbox_limits.h"
#include "hoardbox/value_store.h"

namespace hoardbox {

namespace {

constexpr std::string_view k_legacy_magic = "THB1";
constexpr size_t k_header_bytes = 8;
constexpr size_t k_lengths_bytes = 12;

// Assembles four bytes from offset, lowest first: bytes 01 02 00 00 give 0x0201 = 513. The caller
// must already hold offset + 4 bytes.
uint32_t little_endian_at(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    return value;
}

size_t bytes_needed(const LegacyStoreReader& reader) {
    switch (reader.phase) {
    case LegacyStorePhase::header:
        return k_header_bytes;
    case LegacyStorePhase::lengths:
        return k_lengths_bytes;
    case LegacyStorePhase::fields:
        // The sum is taken in size_t, so three lengths at their limits (65536 + 65536 + 1048576 =
        // 1179648) cannot wrap a 32-bit total.
        return size_t{reader.ghost_length} + reader.name_length + reader.value_length;
    case LegacyStorePhase::done:
        break;
    }
    return 0;
}

void take_header(LegacyStoreReader* reader) {
    const uint32_t count = little_endian_at(reader->part, 4);
    if (std::string_view(reader->part).substr(0, 4) != k_legacy_magic || count == 0) {
        reader->phase = LegacyStorePhase::done;
        return;
    }
    // A larger count is clamped rather than refused, so a file claiming 200000 records yields at
    // most 100000.
    reader->records_left = std::min(count, k_legacy_record_limit);
    reader->phase = LegacyStorePhase::lengths;
}

void take_lengths(LegacyStoreReader* reader) {
    reader->ghost_length = little_endian_at(reader->part, 0);
    reader->name_length = little_endian_at(reader->part, 4);
    reader->value_length = little_endian_at(reader->part, 8);
    const bool fits = reader->ghost_length <= k_legacy_ghost_limit &&
                      reader->name_length <= k_legacy_name_limit &&
                      reader->value_length <= k_legacy_value_limit;
    reader->phase = fits ? LegacyStorePhase::fields : LegacyStorePhase::done;
}

// Fields end at their first NUL byte, as every text of the store does.
void take_fields(LegacyStoreReader* reader) {
    const std::string_view fields(reader->part);
    const std::string ghost(fields.substr(0, reader->ghost_length));
    const std::string name(fields.substr(reader->ghost_length, reader->name_length));
    const std::string value(fields.substr(size_t{reader->ghost_length} + reader->name_length));
    set_value(ghost.c_str(), name.c_str(), value.c_str());
    --reader->records_left;
    reader->phase = reader->records_left == 0 ? LegacyStorePhase::done : LegacyStorePhase::lengths;
}

}  // namespace

void legacy_reader_feed(LegacyStoreReader* reader, const char* bytes, size_t count) {
    std::string_view rest(bytes, count);
    // A record with three empty fields completes without further bytes,
    // hence the loop also runs once the input is used up.
    while (reader->phase != LegacyStorePhase::done) {
        const size_t needed = bytes_needed(*reader);
        // part never exceeds needed, because it is cleared after every step and only grown up to
        // needed, so the subtraction cannot wrap.
        const size_t take = std::min(needed - reader->part.size(), rest.size());
        reader->part.append(rest.substr(0, take));
        rest.remove_prefix(take);
        if (reader->part.size() < needed) return;
        switch (reader->phase) {
        case LegacyStorePhase::header:
            take_header(reader);
            break;
        case LegacyStorePhase::lengths:
            take_lengths(reader);
            break;
        case LegacyStorePhase::fields:
            take_fields(reader);
            break;
        case LegacyStorePhase::done:
            break;
        }
        reader->part.clear();
    }
}

}  // namespace hoardbox
