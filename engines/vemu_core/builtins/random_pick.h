// One element of an array drawn uniformly from the process-wide engine, as
// RAND and ANY draw it.
#pragma once

#include <cstdint>
#include <random>

#include "syntax/rng.h"
#include "syntax/value.h"

// A copy of the drawn element; void for an empty array or any other kind.
inline Value randomElement(const Value& array) {
    const size_t size = array.arraySize();
    if (size == 0) return Value();
    std::uniform_int_distribution<uint64_t> pick(0, size - 1);
    return array.arrayGet(pick(vemu_rng::engine()));
}
