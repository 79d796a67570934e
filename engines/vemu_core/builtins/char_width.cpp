/*
 * Maps ASCII and its full-width forms one code point at a time by a fixed offset.
 */
#include "builtins/char_width.h"

namespace {

constexpr uint32_t kWidthOffset = 0xFEE0;
constexpr uint32_t kIdeographicSpace = 0x3000;

}  // namespace

uint32_t toHalfWidth(uint32_t codePoint) {
    // 0xFF01 - 0xFEE0 = 0x21 ("!"), and 0xFF5E gives 0x7E.
    if (codePoint >= 0xFF01 && codePoint <= 0xFF5E) return codePoint - kWidthOffset;
    if (codePoint == kIdeographicSpace) return 0x20;
    return codePoint;
}

uint32_t toFullWidth(uint32_t codePoint) {
    if (codePoint >= 0x21 && codePoint <= 0x7E) return codePoint + kWidthOffset;
    if (codePoint == 0x20) return kIdeographicSpace;
    return codePoint;
}
