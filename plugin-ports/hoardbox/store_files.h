// Reading the store at load and writing it to values.dat.
#pragma once

#include <cstddef>

namespace hoardbox {

// Fills the emptied store from values.dat, or, only when values.dat is
// missing or not in a known form, from hoardbox_store.bin (marking the store
// changed when that yields values, so they reach values.dat at the next
// save). Sets g_last_save_time to now.
void load_store();

// Writes the store to values.dat through values.dat.tmp and a rename. On
// success clears g_dirty and sets g_last_save_time; on any failure the old
// values.dat stays, the temporary file is removed and the store stays
// changed, to be tried again at the next due event.
bool save_store();

// Hexadecimal form of `count` bytes into `out` (2 * count characters,
// lower-case digits, high digit first).
void hbd2_encode_line(const char* bytes, size_t count, char* out);

}  // namespace hoardbox
