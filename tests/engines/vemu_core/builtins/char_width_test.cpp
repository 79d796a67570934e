/*
 * Checks the single code point conversions toHalfWidth and toFullWidth. Full-width ASCII forms and
 * the ideographic space map to ASCII and back. The other listed code points, including DEL, tab
 * and half-width katakana, come back unchanged.
 */
#include "builtins/char_width.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(CharWidth, HalfWidthMapsOnlyFullWidthAsciiAndIdeographicSpace) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0xFF21, 'A'},    {0xFF01, '!'},    {0xFF5E, '~'},    {0x3000, ' '},
        {0xFF00, 0xFF00}, {0xFF5F, 0xFF5F}, {0xFF71, 0xFF71},  // half-width katakana kept
        {'A', 'A'},       {0x3042, 0x3042}, {0xFF, 0xFF},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(toHalfWidth(in), out) << std::hex << in;
    }
}

TEST(CharWidth, FullWidthMapsPrintableAsciiAndBlank) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {'~', 0xFF5E}, {'!', 0xFF01}, {'A', 0xFF21},    {' ', 0x3000},
        {0x7F, 0x7F},  {'\t', '\t'},  {0x20AC, 0x20AC}, {0xFF71, 0xFF71},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(toFullWidth(in), out) << std::hex << in;
    }
}

TEST(CharWidth, AsciiRoundTrips) {
    // 0x20 to 0x7E is the space plus all printable ASCII, and each must survive a round trip.
    for (uint32_t c = 0x20; c <= 0x7E; ++c)
        EXPECT_EQ(toHalfWidth(toFullWidth(c)), c);
}

}  // namespace
