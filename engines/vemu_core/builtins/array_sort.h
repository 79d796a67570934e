// ASORT's ordering: option words chosen from a free text, one key per
// element computed before sorting, and a stable sort of the indexes.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "syntax/value.h"

struct SortOptions {
    enum class Key { Integer, Real, Length, Text, CaseFoldedText };
    bool descending = false;
    bool indexes = false;
    Key key = Key::CaseFoldedText;
};

// Looks for the words "des", "index", "int", "double", "len" and "case" as
// substrings of the lower-cased text; the key is the first of int, double,
// len that occurs, else the text (case-folded unless "case" occurs).
SortOptions parseSortOptions(std::string_view optionText);

// The input positions of the elements in sorted order. Each element's key
// is read exactly once, in element order, so that an element holding an
// array is represented by one random pick of it for the whole sort, and
// the comparison is a strict weak ordering whatever the elements. Equal
// keys keep their input order in both directions; a real key that is NaN
// counts as larger than every number. Between comparisons the sort asks
// `mayContinue` (when given); once that says no it gives up, and the order
// is the input order.
std::vector<size_t> sortOrder(const std::vector<Value>& elements, const SortOptions& options,
                              const std::function<bool()>& mayContinue = {});
