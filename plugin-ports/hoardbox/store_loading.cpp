// Loading the store: values.dat first; hoardbox_store.bin only when
// values.dat is missing or not in a known form. A values.dat that holds only
// its header is a store whose values were all deleted, and stays empty.

#include <new>
#include <optional>
#include <string_view>

#include "base/regular_file.h"
#include "hoardbox/hoardbox_limits.h"
#include "hoardbox/legacy_store_reader.h"
#include "hoardbox/plugin_state.h"
#include "hoardbox/store_files.h"
#include "hoardbox/value_store.h"
#include "hoardbox/values_file_reader.h"

namespace hoardbox {

namespace {

// Streams the file through `feed`; false when it does not open as a regular
// file. A failed read or a lack of memory ends the reading early; what was
// stored before stays.
template <typename Feed>
bool read_store_file(const char* path, Feed&& feed) {
    if (path == nullptr) return false;
    std::optional<RegularFileReader> file = RegularFileReader::open(path);
    if (!file) return false;
    try {
        for (;;) {
            const std::optional<std::string_view> chunk = file->readChunk(k_read_chunk_bytes);
            if (!chunk || chunk->empty()) break;
            feed(*chunk);
        }
    } catch (const std::bad_alloc&) {
    }
    return true;
}

// True when values.dat opened and began with a known header.
bool read_values_file() {
    ValuesFileReader reader;
    const bool opened = read_store_file(g_store_path, [&reader](std::string_view chunk) {
        values_reader_feed(&reader, chunk.data(), chunk.size());
    });
    if (!opened) return false;
    try {
        return values_reader_finish(&reader);
    } catch (const std::bad_alloc&) {
        return reader.form == ValuesFileForm::hbd2 || reader.form == ValuesFileForm::hbd1;
    }
}

void read_legacy_store() {
    LegacyStoreReader reader;
    read_store_file(g_legacy_store_path, [&reader](std::string_view chunk) {
        legacy_reader_feed(&reader, chunk.data(), chunk.size());
    });
}

}  // namespace

void load_store() {
    const bool known_form = read_values_file();
    if (g_entries == nullptr && !known_form) {
        read_legacy_store();
        // The older store is never written; its values reach values.dat
        // at the next save.
        if (g_entries != nullptr) g_dirty = true;
    }
    g_last_save_time = current_time();
}

}  // namespace hoardbox
