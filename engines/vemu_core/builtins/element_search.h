// The linear search of ASEARCH, ASEARCHEX and ASEARCHPOS.
#pragma once

#include <cstddef>
#include <cstdint>

#include "builtins/builtin_args.h"

// The index of the first element at or after `start` of the array in
// args[0] that equals args[1] by the script's "==", else -1; -1 also when
// there are fewer than two arguments or the first is not an array.
inline int64_t findEqualElement(const BuiltinArgs& args, size_t start) {
    if (!hasArg(args, 1) || args[0].getType() != ValueType::ARRAY) return -1;
    const Value::Array& elements = args[0].asArray();
    for (size_t i = start; i < elements.size(); ++i) {
        if (elements[i] == args[1]) return static_cast<int64_t>(i);
    }
    return -1;
}
