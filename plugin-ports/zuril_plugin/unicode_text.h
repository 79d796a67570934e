// The text services the plug-in needs from a string library, on plain UTF-8
// strings: strict decoding, lengths in UTF-16 code units, the white-space
// (space separators and tab) and line-break classes, trimming and cutting
// into lines.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavra::zuril {

// The code points of well-formed UTF-8, or nothing for any overlong form,
// surrogate, value above U+10FFFF, stray continuation or cut sequence.
std::optional<std::u32string> decodeUtf8Strictly(std::string_view bytes);

std::string encodeUtf8(std::u32string_view text);

// Length in UTF-16 code units of well-formed UTF-8: one per code point, two
// for those outside the Basic Multilingual Plane.
std::size_t utf16Length(std::string_view text);

// The blank, the tab and the other space separators (general category Zs).
bool isWhiteSpace(char32_t c);

// LF, VT, FF, CR, NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR.
bool isLineBreak(char32_t c);

// The text without white space at either end.
std::u32string_view trimWhiteSpace(std::u32string_view text);

// The pieces between line-break characters; a CR LF pair leaves an empty
// piece between its two characters. The pieces point into `text`.
std::vector<std::u32string_view> splitAtLineBreaks(std::u32string_view text);

}  // namespace tavra::zuril
