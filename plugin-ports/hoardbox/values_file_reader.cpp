/*
 * Parses values.dat in pieces. values_reader_feed cuts the bytes into LF-ended lines and carries a
 * partial line across calls. The first line picks the form, and each later line is decoded into a
 * payload. act_on_payload tracks GHOST, NAME and VALUE records and calls set_value once a value
 * follows a name under a ghost.
 */
#include "hoardbox/values_file_reader.h"

#include <cstring>
#include <string_view>

#include "base/hex_digit.h"
#include "hoardbox/value_store.h"

namespace hoardbox {

namespace {

constexpr std::string_view k_hbd2_header = "HBD2";
constexpr std::string_view k_hbd1_header = "HBD1";
constexpr std::string_view k_ghost_prefix = "GHOST*";
constexpr std::string_view k_name_prefix = "NAME_*";
constexpr std::string_view k_value_prefix = "VALUE*";

// False for a line of odd length or with a character that is no digit.
bool decode_hbd2(std::string_view line, std::string* payload) {
    // Each byte needs two digits: "41" gives the byte 0x41, while a 3-character line is rejected
    // whole.
    if (line.size() % 2 != 0) return false;
    payload->clear();
    payload->reserve(line.size() / 2);
    for (size_t i = 0; i < line.size(); i += 2) {
        const int high = tavra::base::hexDigitValue(line[i]);
        const int low = tavra::base::hexDigitValue(line[i + 1]);
        if (high < 0 || low < 0) return false;
        payload->push_back(static_cast<char>(high * 16 + low));
    }
    return true;
}

// The older form stored each byte complemented, except the two bytes whose
// complement would be a line end.
void decode_hbd1(std::string_view line, std::string* payload) {
    payload->clear();
    payload->reserve(line.size());
    for (const char c : line) {
        const auto b = static_cast<unsigned char>(c);
        // Every other byte is its complement, so a stored 0xBE reads back as 0x41.
        const unsigned char decoded = b == 0xEE ? 0xF5 : b == 0xED ? 0xF2 : 0xFF - b;
        payload->push_back(static_cast<char>(decoded));
    }
}

void act_on_payload(ValuesFileReader* reader, std::string_view payload) {
    payload = payload.substr(0, payload.find('\0'));
    // The payload ends at its first NUL byte. All three prefixes are six bytes long, so a single
    // split serves each of them, and shorter payloads or unknown prefixes are ignored.
    if (payload.size() < k_ghost_prefix.size()) return;
    const std::string_view prefix = payload.substr(0, k_ghost_prefix.size());
    const std::string_view text = payload.substr(k_ghost_prefix.size());
    if (prefix == k_ghost_prefix) {
        reader->has_ghost = true;
        reader->ghost.assign(text);
        // A new ghost drops any name left over from the previous one.
        reader->has_pending_name = false;
    } else if (prefix == k_name_prefix) {
        reader->has_pending_name = true;
        reader->pending_name.assign(text);
    } else if (prefix == k_value_prefix) {
        // The copy gives set_value a NUL-terminated text, and an empty text deletes the pair. The
        // name is then used up, so a second VALUE needs a new NAME first.
        if (reader->has_ghost && reader->has_pending_name)
            set_value(reader->ghost.c_str(), reader->pending_name.c_str(), std::string(text).c_str());
        reader->has_pending_name = false;
    }
}

void act_on_line(ValuesFileReader* reader, std::string_view line) {
    // Lines cut by the feed have already lost their LF; this strips the CR of CRLF files and any
    // line end left on a final line.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    switch (reader->form) {
    case ValuesFileForm::undecided:
        // The header line only picks the form and is not a record.
        reader->form = line == k_hbd2_header   ? ValuesFileForm::hbd2
                       : line == k_hbd1_header ? ValuesFileForm::hbd1
                                               : ValuesFileForm::unknown;
        return;
    case ValuesFileForm::unknown:
        return;
    case ValuesFileForm::hbd2: {
        std::string payload;
        // A line that does not decode, such as one of odd length, is skipped without stopping the
        // read.
        if (decode_hbd2(line, &payload)) act_on_payload(reader, payload);
        return;
    }
    case ValuesFileForm::hbd1: {
        std::string payload;
        decode_hbd1(line, &payload);
        act_on_payload(reader, payload);
        return;
    }
    }
}

}  // namespace

void values_reader_feed(ValuesFileReader* reader, const char* bytes, size_t count) {
    std::string_view rest(bytes, count);
    // Once the form is unknown, the rest of the file is not even split into lines.
    while (!rest.empty() && reader->form != ValuesFileForm::unknown) {
        const size_t end = rest.find('\n');
        if (end == std::string_view::npos) {
            reader->line.append(rest);
            return;
        }
        // With no partial line pending, the line is taken straight from the chunk without copying;
        // otherwise the earlier part is joined first, e.g. "HB" then "D2\n" gives "HBD2".
        if (reader->line.empty()) {
            act_on_line(reader, rest.substr(0, end));
        } else {
            reader->line.append(rest.substr(0, end));
            act_on_line(reader, reader->line);
            reader->line.clear();
        }
        rest.remove_prefix(end + 1);
    }
}

bool values_reader_finish(ValuesFileReader* reader) {
    if (!reader->line.empty()) {
        act_on_line(reader, reader->line);
        reader->line.clear();
    }
    // A file holding only its header still counts as known, which leaves the store empty.
    return reader->form == ValuesFileForm::hbd2 || reader->form == ValuesFileForm::hbd1;
}

}  // namespace hoardbox
