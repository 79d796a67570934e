// The variable save file's JSON form: typed members {"t": kind, "v": value}
// nested to any depth, and the test that tells our files from foreign ones.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "syntax/value.h"

// The parsed text of a save file, or nothing when it is not JSON. An array
// or object nested deeper than outside JSON may nest is not built: it reads
// as a discarded value, so only the member holding it fails to decode.
std::optional<nlohmann::json> parseSaveFileText(std::string_view text);

// {"t": "s"|"i"|"r"|"a"|"d"|"v", "v": ...}; "v" is absent for void. A real
// that is not finite becomes null.
nlohmann::json encodeSavedValue(const Value& value);

// The value of one encoded object, or nothing when it does not decode (an
// element that is not an object, a "t" that is not text, a "v" of the wrong
// JSON type). A missing "t" reads as void, a missing "v" as the kind's empty
// value, and null under "r" as 0.0 (what a NaN or an infinity was saved as).
std::optional<Value> decodeSavedValue(const nlohmann::json& encoded);

// Whether a parsed file is ours: an object whose members are all objects
// with a "t" naming one of the six kinds. Nested elements are not examined.
bool isSupportedSaveFormat(const nlohmann::json& document);
