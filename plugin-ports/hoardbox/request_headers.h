// Reading the header lines of a PLUGIN/2.0 request, and the ASCII
// case-insensitive comparisons that event names and special values use.
#pragma once

#include <cstddef>

namespace hoardbox {

// A malloc'ed copy of the value of the first header line named `name`
// (ASCII case-insensitive), blanks and tabs trimmed at both ends; null when
// there is no such line or memory ran out. Lines are separated by CR LF and
// the search starts at the request's first line; it ends at the first empty
// line and after the first line that is not ended by CR LF.
char* header_value(const char* request, const char* name);

// A header read so that a missing line and a lack of memory stay apart.
struct HeaderText {
    bool present;  // the request has the line (its value may be empty)
    char* value;   // malloc'ed trimmed value; null when absent or memory ran out
};
HeaderText read_header(const char* request, const char* name);

// ASCII case-insensitive equality of two texts.
bool ascii_ieq(const char* a, const char* b);

// Whether `id` begins with "pluginlist(", ASCII case-insensitive.
bool ascii_starts_ieq(const char* id);

}  // namespace hoardbox
