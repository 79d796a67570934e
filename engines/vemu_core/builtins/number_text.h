// Reading numbers out of text that looks numeric, for TOAUTO, TOAUTOEX and
// PARSEHEADER's conversion.
#pragma once

#include <string_view>

#include "syntax/value.h"

// An optional sign and 1 to 19 ASCII digits that read as a 64-bit integer.
bool looksLikeInteger(std::string_view text);
// Not integer-like; an optional sign, then only ASCII digits and exactly one
// ".", with at least one digit. Exponents do not qualify.
bool looksLikeReal(std::string_view text);

// A string that looks like an integer becomes one, else one that looks like
// a real becomes one; anything else comes back unchanged. With `exact`, the
// number is taken only when its own text form is the string byte for byte
// ("007", "+5" and "1.50" stay strings).
Value autoConvert(const Value& value, bool exact);
