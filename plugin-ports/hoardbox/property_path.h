// Property paths of the property events: "...ext.ghost(<ghost>)...key(<key>)...".
#pragma once

#include "hoardbox/owned_text.h"

namespace hoardbox {

struct PropertyPath {
    OwnedText ghost;  // never empty
    OwnedText key;    // may be empty
};

// The ghost and key a path names. False when the path is not accepted or
// memory ran out (`out_of_memory` tells which).
bool parse_property(const char* path, PropertyPath* property, bool* out_of_memory);

}  // namespace hoardbox
