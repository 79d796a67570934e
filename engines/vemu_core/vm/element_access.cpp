/*
 * Reads and writes single elements of interpreter values: arrays by index, dicts by the index's
 * text as key, an int or real as a one-element container, and a string as a pseudo-array cut by a
 * delimiter. vemuIndexedPeek hands back a pointer either into the container or into a caller-owned
 * scratch value, and vemuIndexedGet builds its copy from that. vemuIndexedSlot gives a writable
 * element only when one already exists. Writes go through vemuIndexedSet to vemuElementSet, which
 * pads arrays, rebuilds strings and refuses growth past kMaxElementGrowth.
 */
#include "vm/element_access.h"

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "vm/pseudo_array.h"
#include "vm/vm_internal.h"

// Negative indexes never count as growth. The subtraction only runs once i > length, so it cannot
// wrap. With length 3, index 3 + kMaxElementGrowth passes and the next index up is refused.
bool exceedsGrowthLimit(int64_t index, size_t length) {
    if (index < 0) return false;
    const auto i = static_cast<uint64_t>(index);
    return i > length && i - length > kMaxElementGrowth;
}

// The caller tells an element of the container from a made value by comparing the result with
// &scratch. A missing dict key, an out-of-range index or an unsupported type all give void in
// scratch.
const Value* vemuIndexedPeek(const Value& container, const Value& index, std::string_view delimiter,
                             Value& scratch) {
    if (container.getType() == ValueType::DICT) {
        const auto it = container.dict().find(index.asString());
        if (it != container.dict().end()) return &it->second;
        scratch = Value();
        return &scratch;
    }
    // Every non-dict container takes the index as an int64. A number answers index 0 with itself,
    // and a string's field is copied into scratch.
    const int64_t i = index.asInt64();
    switch (container.getType()) {
        case ValueType::ARRAY:
            if (i >= 0 && static_cast<uint64_t>(i) < container.array().size()) {
                return &container.array()[static_cast<size_t>(i)];
            }
            break;
        case ValueType::INT:
        case ValueType::REAL:
            if (i == 0) return &container;
            break;
        case ValueType::STRING:
            scratch = vemuElementGet(container, i, delimiter);
            return &scratch;
        default:
            break;
    }
    scratch = Value();
    return &scratch;
}

// nullptr means the caller must take the general write path: the element is absent, or the
// container is neither an array nor a dict.
Value* vemuIndexedSlot(Value& container, const Value& index) {
    if (container.getType() == ValueType::ARRAY) {
        const int64_t i = index.asInt64();
        if (i < 0 || static_cast<uint64_t>(i) >= container.array().size()) return nullptr;
        return &container.asArrayMutable()[static_cast<size_t>(i)];
    }
    // An array index would draw a random key: such writes take the long way.
    if (container.getType() == ValueType::DICT && index.getType() != ValueType::ARRAY) {
        Value::Dict& entries = container.asDictMutable();
        const auto it = entries.find(index.asString());
        return it == entries.end() ? nullptr : &it->second;
    }
    return nullptr;
}

Value vemuIndexedGet(const Value& container, const Value& index, std::string_view delimiter) {
    Value scratch;
    const Value* found = vemuIndexedPeek(container, index, delimiter, scratch);
    // Only a value made in scratch can be moved out; an element of the container is copied.
    return found == &scratch ? std::move(scratch) : *found;
}

Value vemuElementGet(const Value& container, int64_t index, std::string_view delimiter) {
    switch (container.getType()) {
        case ValueType::STRING: {
            // A negative index, or a field that pseudoArrayField does not find, reads as void.
            if (index < 0) return Value();
            const auto field =
                pseudoArrayField(container.text(), delimiter, static_cast<size_t>(index));
            return field ? Value(std::string(*field)) : Value();
        }
        case ValueType::INT:
        case ValueType::REAL:
            return index == 0 ? container : Value();
        case ValueType::ARRAY:
            if (index < 0 || static_cast<uint64_t>(index) >= container.array().size()) return Value();
            return container.array()[static_cast<size_t>(index)];
        default:
            return Value();
    }
}

void vemuIndexedSet(Value& container, const Value& index, Value value, std::string_view delimiter,
                    bool lastLevel) {
    // A dict write creates or replaces the key and is not held to the growth limit.
    if (container.getType() == ValueType::DICT) {
        container.asDictMutable()[index.asString()] = std::move(value);
        return;
    }
    vemuElementSet(container, index.asInt64(), std::move(value), delimiter, lastLevel);
}

namespace {

// An array value is inserted as several fields, one per element's text, in place of a single
// field. For example, "a,b,c" with "," at index 1 and [x,y] becomes "a,x,y,c".
void setPseudoArrayField(Value& container, int64_t index, const Value& value,
                         std::string_view delimiter) {
    std::vector<std::string> fields = splitPseudoArray(container.text(), delimiter);
    if (exceedsGrowthLimit(index, fields.size())) return;
    std::vector<std::string> inserted;
    if (value.getType() == ValueType::ARRAY) {
        inserted.reserve(value.array().size());
        for (const Value& element : value.array())
            inserted.push_back(element.asString());
    } else {
        inserted.push_back(value.asString());
    }
    // Past the end, the fields are padded with empty ones up to the index: "a" at index 2 with z
    // becomes "a,,z". A negative index skips the resize and appends, so "a,b" at -1 with z becomes
    // "a,b,z".
    if (index >= 0 && static_cast<uint64_t>(index) < fields.size()) {
        const auto at = fields.begin() + index;
        fields.insert(fields.erase(at), std::make_move_iterator(inserted.begin()),
                      std::make_move_iterator(inserted.end()));
    } else {
        if (index >= 0) fields.resize(static_cast<size_t>(index));
        fields.insert(fields.end(), std::make_move_iterator(inserted.begin()),
                      std::make_move_iterator(inserted.end()));
    }
    // The string is rebuilt whole with the same delimiter, even when only one field changed.
    container = Value(joinPseudoArray(fields, delimiter));
}

}  // namespace

void vemuElementSet(Value& container, int64_t index, Value value, std::string_view delimiter,
                    bool lastLevel) {
    if (container.getType() == ValueType::STRING) {
        setPseudoArrayField(container, index, value, delimiter);
        return;
    }
    // Any container other than an array counts as length 1 for the limit. It is then replaced by
    // [void], and the old scalar is dropped. For example, 5 set at index 2 to x becomes
    // [void,void,x].
    const size_t length = container.getType() == ValueType::ARRAY ? container.array().size() : 1;
    if (exceedsGrowthLimit(index, length)) return;
    if (container.getType() != ValueType::ARRAY) container = Value(Value::Array{Value()});
    Value::Array& list = container.asArrayMutable();
    // Spreading happens only at the last level and only for an array value. It replaces one
    // element with the value's items, so [a,b,c] at index 1 with [x,y] becomes [a,x,y,c]. An
    // existing array or dict slot is overwritten whole instead.
    const bool spread = lastLevel && value.getType() == ValueType::ARRAY;
    if (index >= 0 && static_cast<uint64_t>(index) < list.size()) {
        Value& slot = list[static_cast<size_t>(index)];
        if (slot.getType() == ValueType::ARRAY || slot.getType() == ValueType::DICT || !spread) {
            slot = std::move(value);
            return;
        }
        const auto at = list.erase(list.begin() + index);
        Value::Array& spreadItems = value.asArrayMutable();
        list.insert(at, std::make_move_iterator(spreadItems.begin()),
                    std::make_move_iterator(spreadItems.end()));
        return;
    }
    // Past the end, the list is padded with void up to the index before appending. A negative
    // index appends without padding.
    if (index >= 0) list.resize(static_cast<size_t>(index));
    if (spread) {
        vm_internal::appendFlattened(list, std::move(value));
    } else {
        list.push_back(std::move(value));
    }
}
