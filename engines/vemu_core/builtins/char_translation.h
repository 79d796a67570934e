// TRANSLATE's character sets and mapping, on code points.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A range "a-z" adds at most this many code points.
inline constexpr uint32_t kMaxTranslationRange = 256;

// Expands a set written with ranges and backslash escapes into its list of
// code points, left to right: "-" first or last stands for itself; "x-y"
// adds x to y (just x when equal, nothing when y is below x, at most 256
// code points); "\n" and the like are control characters and any other
// escaped character stands for itself.
std::vector<uint32_t> expandCharacterSet(std::string_view set);

// Each code point of `text` found in `from` becomes the code point at the
// same place in `to` (whose last one repeats when it is shorter), or is
// dropped when `to` is empty; the others stay. The result is UTF-8.
std::string translateCharacters(std::string_view text, std::string_view from, std::string_view to);
