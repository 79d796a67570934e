/*
 * Turns ASORT's option text into SortOptions and computes a sorted index order. sortOrder picks a
 * key function for the options. orderByKeys then reads each element's key once and stable-sorts
 * the positions by those keys. If the caller's mayContinue says no, it falls back to the input
 * order.
 */
#include "builtins/array_sort.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <string>

#include "base/ascii_case.h"
#include "base/utf8.h"

namespace {

// Thrown out of a comparison to give up the sort.
struct SortGivenUp {};

// Comparisons between two questions whether the sort may go on.
constexpr size_t kComparisonsPerQuestion = 256;

template <typename Key, typename KeyOf, typename Less>
std::vector<size_t> orderByKeys(const std::vector<Value>& elements, bool descending, KeyOf keyOf,
                                Less less, const std::function<bool()>& mayContinue) {
    std::vector<Key> keys;
    keys.reserve(elements.size());
    for (const Value& v : elements)
        keys.push_back(keyOf(v));
    std::vector<size_t> order(elements.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Asking costs more than comparing two keys, so it is done only now and
    // then.
    size_t comparisons = 0;
    // Only every 256th comparison asks, so 1000 comparisons ask three times, at 256, 512 and 768.
    const auto ask = [&] {
        if (++comparisons % kComparisonsPerQuestion == 0 && mayContinue && !mayContinue())
            throw SortGivenUp{};
    };
    try {
        if (descending) {
            // Descending swaps the operands instead of reversing the result afterwards, so equal
            // keys still keep their input order.
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                ask();
                return less(keys[b], keys[a]);
            });
        } else {
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                ask();
                return less(keys[a], keys[b]);
            });
        }
    } catch (const SortGivenUp&) {
        // The sort may have left the positions in any state.
        std::iota(order.begin(), order.end(), size_t{0});
    }
    return order;
}

template <typename T>
bool plainLess(const T& a, const T& b) {
    return a < b;
}

// NaN would make "<" no ordering at all; it goes after every number instead.
bool realLess(const double& a, const double& b) {
    // Two NaNs compare equal and keep their input order, so [NaN, 1, 2] sorted ascending gives
    // positions 1, 2, 0.
    if (std::isnan(a)) return false;
    return std::isnan(b) || a < b;
}

}  // namespace

SortOptions parseSortOptions(std::string_view optionText) {
    // The tests are plain substring checks. "double,descending" sets descending with a real key,
    // while the default "string,ascending" matches none of the words and gives an ascending
    // case-folded text sort.
    const std::string words = asciiLower(optionText);
    const auto has = [&](std::string_view word) { return words.find(word) != std::string::npos; };
    SortOptions options;
    options.descending = has("des");
    options.indexes = has("index");
    // The first matching test wins, so "int,double" sorts by integers.
    if (has("int")) {
        options.key = SortOptions::Key::Integer;
    } else if (has("double")) {
        options.key = SortOptions::Key::Real;
    } else if (has("len")) {
        options.key = SortOptions::Key::Length;
    } else {
        options.key = has("case") ? SortOptions::Key::Text : SortOptions::Key::CaseFoldedText;
    }
    return options;
}

std::vector<size_t> sortOrder(const std::vector<Value>& elements, const SortOptions& options,
                              const std::function<bool()>& mayContinue) {
    const bool down = options.descending;
    switch (options.key) {
        case SortOptions::Key::Integer:
            // Each key comes from the value's own conversion (asInt64, asReal or asString) and is
            // read once per element.
            return orderByKeys<int64_t>(
                elements, down, [](const Value& v) { return v.asInt64(); }, plainLess<int64_t>,
                mayContinue);
        case SortOptions::Key::Real:
            return orderByKeys<double>(
                elements, down, [](const Value& v) { return v.asReal(); }, realLess, mayContinue);
        case SortOptions::Key::Length:
            // Length keys are measured with utf8Length of the text, not with its byte count.
            return orderByKeys<size_t>(
                elements, down, [](const Value& v) { return utf8Length(v.asString()); },
                plainLess<size_t>, mayContinue);
        case SortOptions::Key::Text:
            return orderByKeys<std::string>(
                elements, down, [](const Value& v) { return v.asString(); }, plainLess<std::string>,
                mayContinue);
        // Case-folded text is handled after the switch, which also covers any other value of the
        // enum.
        case SortOptions::Key::CaseFoldedText:
            break;
    }
    return orderByKeys<std::string>(
        elements, down, [](const Value& v) { return asciiLower(v.asString()); },
        plainLess<std::string>, mayContinue);
}
