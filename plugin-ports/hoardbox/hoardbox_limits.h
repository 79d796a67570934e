// The fixed numbers of Hoardbox: timing, header indexes and store-file limits.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hoardbox {

// A changed store is saved on OnSecondChange once this many seconds have
// passed since the load or the last save.
constexpr int64_t k_save_interval_seconds = 55;

// The highest Reference index a write or read event looks at for a name.
constexpr int k_last_name_index = 511;

// hoardbox_store.bin: at most this many records are read, and a record
// with a longer field ends the reading.
constexpr uint32_t k_legacy_record_limit = 100000;
constexpr uint32_t k_legacy_ghost_limit = 65536;
constexpr uint32_t k_legacy_name_limit = 65536;
constexpr uint32_t k_legacy_value_limit = 1048576;

// Bytes of a store file taken from the disk in one read.
constexpr size_t k_read_chunk_bytes = 1 << 16;

// Bytes of encoded record lines gathered before they go to the disk.
constexpr size_t k_write_buffer_bytes = 1 << 16;

}  // namespace hoardbox
