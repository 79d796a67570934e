// Upper- and lower-casing of whole texts by Unicode's default case mappings,
// including the mappings that change a text's length (U+00DF becomes "SS").
#pragma once

#include <string>
#include <string_view>

namespace tavra::zuril {

std::u32string toUpperCase(std::u32string_view text);
std::u32string toLowerCase(std::u32string_view text);

}  // namespace tavra::zuril
