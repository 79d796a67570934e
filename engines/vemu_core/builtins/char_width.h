// Full-width and half-width forms of ASCII, one code point at a time.
#pragma once

#include <cstdint>

// U+FF01..U+FF5E become U+0021..U+007E and the ideographic space U+3000 a
// blank; every other code point, half-width katakana included, is kept.
uint32_t toHalfWidth(uint32_t codePoint);

// U+0021..U+007E become U+FF01..U+FF5E and the blank U+3000; every other code
// point is kept.
uint32_t toFullWidth(uint32_t codePoint);
