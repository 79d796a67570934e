// Assigning to a range of array elements: a[s, e] = v and a[s, e] ,= v.
// A start below 0 counts as 0, an end below 0 changes nothing, and the two
// are swapped when the end comes first. Writes that would grow the array
// further than kMaxElementGrowth positions change nothing.
#pragma once

#include <cstdint>

#include "syntax/value.h"

// Elements s..e are replaced by v (by v's elements when v is an array).
void rangeAssignArray(Value& array, int32_t start, int32_t end, const Value& value);
// Elements s..e are replaced by themselves followed by v (or v's elements).
void rangeConcatAssignArray(Value& array, int32_t start, int32_t end, const Value& value);
