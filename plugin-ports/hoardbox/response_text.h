// Building PLUGIN/2.0M answers in malloc'ed text: the status line, the
// charset line, header lines and the closing empty line.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hoardbox {

// An answer being built. `text` is null once memory ran out; every later
// step then does nothing, and finishing gives the fixed 500 answer.
struct ResponseText {
    char* text;
    size_t length;
    size_t capacity;
};

// The status line for `status` with its reason, and "Charset: UTF-8".
ResponseText simple_response(int status);

// Appends "name: value" CR LF; every CR and LF inside the value becomes a blank.
void append_header(ResponseText* response, const char* name, const char* value);

// Appends a header named `prefix` followed by the decimal `index`.
void append_indexed_header(ResponseText* response, const char* prefix, int64_t index,
                           const char* value);

// Frees the text; the answer then stands for a lack of memory.
void discard_response(ResponseText* response);

// Ends the answer with its empty line when it has none yet, makes it the
// live response and sets *out_length. Out of memory: the fixed 500 answer,
// or null with *out_length 0 when even that cannot be allocated.
const char* finish_response(ResponseText response, int64_t* out_length);

}  // namespace hoardbox
