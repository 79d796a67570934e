// ARRAYDEDUP's removal of repeated elements.
#pragma once

#include <vector>

#include "syntax/value.h"

// The elements in order, each dropped when an element kept before it is
// equal to it by the script's "==": numbers numerically, values of other
// differing kinds by their texts, strings by their bytes, void with void.
// Arrays and dictionaries equal nothing, so they are always kept and never
// cause a drop. Runs in n log n: kept scalars are indexed by what "==" would
// compare, rather than compared with each new element in turn.
std::vector<Value> dedupElements(const std::vector<Value>& elements);
