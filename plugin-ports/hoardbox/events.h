// Answering one request: the event named by its ID header.
#pragma once

#include <cstdint>

namespace hoardbox {

// `request` is the NUL-terminated copy of the request. Returns the live
// response and sets *out_length, or null with *out_length 0 when not even
// the fixed out-of-memory answer could be allocated.
const char* handle_request(const char* request, int64_t* out_length);

}  // namespace hoardbox
