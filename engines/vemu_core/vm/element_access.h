// Reading and writing one element of any kind of value: arrays by position,
// dictionaries by the index's text, strings as pseudo-arrays, and a number
// as a one-element list of itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "syntax/value.h"

// True when writing at `index` would grow a list of `length` further than
// kMaxElementGrowth positions. Negative indexes append and are never limited.
bool exceedsGrowthLimit(int64_t index, size_t length);

Value vemuIndexedGet(const Value& container, const Value& index, std::string_view delimiter);
Value vemuElementGet(const Value& container, int64_t index, std::string_view delimiter);

// As vemuIndexedGet, but points into `container` when the element is stored
// there; otherwise the element is built in `scratch` and that is returned.
const Value* vemuIndexedPeek(const Value& container, const Value& index, std::string_view delimiter,
                             Value& scratch);

// The element of `container` at `index` where it is stored, to be changed
// there: an array element in range or an existing dictionary entry (the
// container is first made the only owner of its storage). Null for anything
// else, which has no stored element of its own (a text's fields, a number).
Value* vemuIndexedSlot(Value& container, const Value& index);

// `lastLevel` marks the innermost level of a write, where an array value is
// spread into the list instead of becoming one element.
void vemuIndexedSet(Value& container, const Value& index, Value value, std::string_view delimiter,
                    bool lastLevel);
void vemuElementSet(Value& container, int64_t index, Value value, std::string_view delimiter,
                    bool lastLevel);
