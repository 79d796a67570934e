// Reading values.dat, fed in chunks of any size: the first line names the
// form ("HBD2": records in hexadecimal; "HBD1": records with every byte
// transformed), each further line holds one record payload.
#pragma once

#include <cstddef>
#include <string>

namespace hoardbox {

enum class ValuesFileForm { undecided, hbd2, hbd1, unknown };

struct ValuesFileReader {
    ValuesFileForm form = ValuesFileForm::undecided;
    std::string line;  // bytes of the line not yet ended by LF
    bool has_ghost = false;
    std::string ghost;
    bool has_pending_name = false;
    std::string pending_name;
};

// Takes the next bytes of the file; whole lines are acted on at once. Lines
// have no length limit, so every record that was written reads back.
// Throws std::bad_alloc when memory runs out.
void values_reader_feed(ValuesFileReader* reader, const char* bytes, size_t count);

// Takes the last line when the file did not end with LF. True when the
// file's first line named a known form.
bool values_reader_finish(ValuesFileReader* reader);

}  // namespace hoardbox
