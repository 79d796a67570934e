/*
 * Assigns to inclusive element ranges of an array value. Each function first makes the array's
 * storage its own through asArrayMutable and then normalises the bounds. It then either replaces
 * the span through splice (erase, then insert) or, when the span starts at or past the end, pads
 * with VOID and appends.
 */
#include "vm/array_ranges.h"

#include <algorithm>
#include <utility>

#include "vm/element_access.h"
#include "vm/vm_internal.h"

namespace {

// Normalises the range; false when nothing is to change.
bool normalise(const Value::Array& list, int32_t& start, int32_t& end) {
    start = std::max(start, 0);
    if (end < 0) return false;
    // Clamping comes before the swap: -3..2 becomes 0..2, and 5..2 becomes 2..5.
    if (end < start) std::swap(start, end);
    return !exceedsGrowthLimit(start, list.size());
}

// Replaces list[from, to) with `items`.
void splice(Value::Array& list, size_t from, size_t to, Value::Array items) {
    // erase returns the position of the removed span, and the new items are inserted there.
    const auto at = list.erase(list.begin() + static_cast<ptrdiff_t>(from),
                               list.begin() + static_cast<ptrdiff_t>(to));
    list.insert(at, std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
}

}  // namespace

void rangeAssignArray(Value& array, int32_t start, int32_t end, const Value& value) {
    Value::Array& list = array.asArrayMutable();
    if (!normalise(list, start, end)) return;
    const auto s = static_cast<size_t>(start);
    const auto e = static_cast<size_t>(end);
    const size_t n = list.size();
    // [a,b,c,d] with 1..2 = [x] gives [a,x,d]. [a,b] with start 4 gives [a,b,void,void] followed
    // by the elements.
    if (value.getType() == ValueType::ARRAY) {
        if (s >= n) {
            list.resize(s);
            list.insert(list.end(), value.array().begin(), value.array().end());
        } else {
            splice(list, s, e < n ? e + 1 : n, value.array());
        }
        return;
    }
    // With [a,b], start 3 gives [a,b,void,v]. With [a,b,c], 1..5 gives [a,v].
    if (s >= n) {
        list.resize(s + 1);
        list[s] = value;
    } else if (e >= n) {
        splice(list, s, n, Value::Array{value});
    } else {
        // With [a,b,c,d] and 1..2, elements 2..3 are removed, giving [a,b,d], and then list[1] = v
        // gives [a,v,d].
        list.erase(list.begin() + static_cast<ptrdiff_t>(s) + 1,
                   list.begin() + static_cast<ptrdiff_t>(e) + 1);
        list[s] = value;
    }
}

void rangeConcatAssignArray(Value& array, int32_t start, int32_t end, const Value& value) {
    Value::Array& list = array.asArrayMutable();
    if (!normalise(list, start, end)) return;
    const auto s = static_cast<size_t>(start);
    const auto e = static_cast<size_t>(end);
    const size_t n = list.size();
    Value::Array replacement;
    // The copied span is clipped at the last element.
    if (s < n) {
        replacement.assign(list.begin() + static_cast<ptrdiff_t>(s),
                           list.begin() + static_cast<ptrdiff_t>(std::min(e, n - 1)) + 1);
    }
    // For [a,b,c,d] with 1..2 ,= x, the replacement becomes [b,c,x], so the array becomes
    // [a,b,c,x,d].
    vm_internal::appendFlattened(replacement, value);
    if (s >= n) {
        list.resize(s);
        list.insert(list.end(), std::make_move_iterator(replacement.begin()),
                    std::make_move_iterator(replacement.end()));
    } else {
        splice(list, s, e < n ? e + 1 : n, std::move(replacement));
    }
}
