// Saving the store to values.dat in the HBD2 form: a header line, then per
// ghost (in the order of its first entry) a GHOST* record and a NAME_* and
// VALUE* record per entry, each line the hexadecimal form of its payload.
// Every write, the flush, the close and the rename are checked; a failure
// keeps the old file.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "base/atomic_file.h"
#include "hoardbox/hoardbox_limits.h"
#include "hoardbox/plugin_state.h"
#include "hoardbox/store_files.h"
#include "hoardbox/value_store.h"

namespace hoardbox {

namespace {

constexpr char k_temporary_suffix[] = ".tmp";
constexpr std::string_view k_header_line = "HBD2\n";
constexpr const char* k_ghost_prefix = "GHOST*";
constexpr const char* k_name_prefix = "NAME_*";
constexpr const char* k_value_prefix = "VALUE*";

// Record lines gathered in a fixed buffer, so that no record needs memory of
// its own and none can be left out of a save.
struct RecordFile {
    AtomicFileWriter* writer;
    size_t used;
    bool failed;
    char buffer[k_write_buffer_bytes];
};

void flush(RecordFile* file) {
    if (file->used > 0 && !file->writer->write(std::string_view(file->buffer, file->used)))
        file->failed = true;
    file->used = 0;
}

void put(RecordFile* file, std::string_view bytes) {
    while (!bytes.empty()) {
        if (file->used == sizeof file->buffer) flush(file);
        const size_t take = std::min(bytes.size(), sizeof file->buffer - file->used);
        std::memcpy(file->buffer + file->used, bytes.data(), take);
        file->used += take;
        bytes.remove_prefix(take);
    }
}

void put_hex(RecordFile* file, const char* bytes, size_t count) {
    while (count > 0) {
        if (file->used + 2 > sizeof file->buffer) flush(file);
        const size_t take = std::min(count, (sizeof file->buffer - file->used) / 2);
        hbd2_encode_line(bytes, take, file->buffer + file->used);
        file->used += take * 2;
        bytes += take;
        count -= take;
    }
}

void write_hbd2_line(RecordFile* file, const char* prefix, const char* text) {
    put_hex(file, prefix, std::strlen(prefix));
    put_hex(file, text, std::strlen(text));
    put(file, "\n");
}

bool write_records(AtomicFileWriter* writer) {
    // Large enough that it does not belong on the stack.
    const auto file = std::make_unique<RecordFile>();
    file->writer = writer;
    put(file.get(), k_header_line);
    for (const auto& group : entries_by_ghost()) {
        write_hbd2_line(file.get(), k_ghost_prefix, group.front()->ghost);
        for (const ValueEntry* entry : group) {
            write_hbd2_line(file.get(), k_name_prefix, entry->name);
            write_hbd2_line(file.get(), k_value_prefix, entry->value);
        }
    }
    flush(file.get());
    return !file->failed;
}

}  // namespace

void hbd2_encode_line(const char* bytes, size_t count, char* out) {
    static constexpr char k_digits[] = "0123456789abcdef";
    for (size_t i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out[2 * i] = k_digits[byte >> 4];
        out[2 * i + 1] = k_digits[byte & 0x0F];
    }
}

bool save_store() {
    if (g_store_path == nullptr) return false;
    try {
        const std::string temporary = std::string(g_store_path) + k_temporary_suffix;
        std::optional<AtomicFileWriter> writer = AtomicFileWriter::createAt(g_store_path, temporary);
        if (!writer || !write_records(&*writer) || !writer->commit()) return false;
    } catch (const std::bad_alloc&) {
        return false;  // the writer's destructor removed the temporary file
    }
    g_dirty = false;
    g_last_save_time = current_time();
    return true;
}

}  // namespace hoardbox
