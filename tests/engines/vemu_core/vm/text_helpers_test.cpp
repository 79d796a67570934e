/*
 * Checks the pseudo-array helpers, which treat a delimited string as a list, and the UTF-8 helpers
 * that decode, encode, measure and slice text. Split, count and field access must agree with one
 * another, and joining the split fields must give back the text. Decoding keeps each byte that is
 * not part of a valid sequence as a code point of the same value, which is why a stray 0xFF is
 * encoded again as two bytes when sliced.
 */
#include <gtest/gtest.h>

#include "vm/pseudo_array.h"
#include "base/utf8.h"

namespace {

using Fields = std::vector<std::string>;
using CodePoints = std::vector<uint32_t>;

}  // namespace

TEST(PseudoArray, Split) {
    // Empty text gives no fields at all, not one empty field.
    EXPECT_EQ(splitPseudoArray("", ","), Fields{});
    // An empty delimiter splits the text into single characters.
    EXPECT_EQ(splitPseudoArray("abc", ""), (Fields{"a", "b", "c"}));
    // Empty fields are kept, including the trailing one after the last comma.
    EXPECT_EQ(splitPseudoArray("a,,b,", ","), (Fields{"a", "", "b", ""}));
    // The delimiter is matched left to right without overlap, so ":::" splits after its first "::"
    // and leaves ":c".
    EXPECT_EQ(splitPseudoArray("a::b:::c", "::"), (Fields{"a", "b", ":c"}));
    EXPECT_EQ(splitPseudoArray("abc", ","), (Fields{"abc"}));
}

TEST(PseudoArray, CountAndFieldAgreeWithSplit) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ","}, {"abc", ""}, {"a,,b,", ","}, {"a::b:::c", "::"}, {",", ","}};
    for (const auto& [text, delimiter] : cases) {
        const Fields fields = splitPseudoArray(text, delimiter);
        EXPECT_EQ(pseudoArrayCount(text, delimiter), fields.size()) << text;
        // i runs one past the last field, so the index just out of range is checked to give no
        // value.
        for (size_t i = 0; i <= fields.size(); ++i) {
            const auto field = pseudoArrayField(text, delimiter, i);
            if (i < fields.size()) {
                ASSERT_TRUE(field.has_value()) << text << " " << i;
                EXPECT_EQ(*field, fields[i]);
            } else {
                EXPECT_FALSE(field.has_value()) << text << " " << i;
            }
        }
        // Joining restores the text; for "abc" with an empty delimiter the three letters join with
        // nothing between them.
        EXPECT_EQ(joinPseudoArray(fields, delimiter), text);
    }
}

TEST(Utf8, DecodeKeepsEveryBrokenByteAsItsOwnCodePoint) {
    EXPECT_EQ(decodeUtf8("a\xC3\xA9"), (CodePoints{'a', 0xE9}));
    EXPECT_EQ(decodeUtf8("\xE3\x81\x82"), (CodePoints{0x3042}));
    EXPECT_EQ(decodeUtf8("\xF0\x9F\x98\x80"), (CodePoints{0x1F600}));
    EXPECT_EQ(decodeUtf8("\xFF"
                         "a"),
              (CodePoints{0xFF, 'a'}));
    EXPECT_EQ(decodeUtf8("\x80"), (CodePoints{0x80}));
    EXPECT_EQ(decodeUtf8("\xE3\x81"), (CodePoints{0xE3, 0x81}));  // cut off
    EXPECT_EQ(decodeUtf8("\xE3"
                         "ab"),
              (CodePoints{0xE3, 'a', 'b'}));                      // bad follower
    EXPECT_EQ(decodeUtf8("\xC0\x80"), (CodePoints{0}));           // overlong, accepted
    EXPECT_EQ(decodeUtf8("\xED\xA0\x80"), (CodePoints{0xD800}));  // surrogate, accepted
}

TEST(Utf8, AppendEncodesWithoutRangeCheck) {
    const std::vector<std::pair<uint32_t, std::string>> cases = {
        {0x41, "A"},
        {0xFF, "\xC3\xBF"},
        {0x7FF, "\xDF\xBF"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
    };
    for (const auto& [cp, bytes] : cases) {
        // out starts with "x" so the test shows appendUtf8 adds to the string rather than
        // replacing it.
        std::string out = "x";
        appendUtf8(out, cp);
        EXPECT_EQ(out, "x" + bytes) << cp;
    }
}

TEST(Utf8, SliceLengthAndIndexes) {
    const std::string text =
        "a\xE3\x81\x82"
        "b\xFF";  // a, U+3042, b, 0xFF
    const CodePoints cps = decodeUtf8(text);
    EXPECT_EQ(utf8Length(text), 4u);
    EXPECT_EQ(utf8Slice(cps, 1, 2),
              "\xE3\x81\x82"
              "b");
    // A slice asking for more than is left stops at the end; the kept 0xFF byte comes back as its
    // two-byte encoding.
    EXPECT_EQ(utf8Slice(cps, 3, 5), "\xC3\xBF");
    EXPECT_EQ(utf8Slice(cps, 9, 1), "");
    EXPECT_EQ(utf8Slice(cps, 0, SIZE_MAX),
              "a\xE3\x81\x82"
              "b\xC3\xBF");
    EXPECT_EQ(utf8ByteIndexFromChar(text, 0), 0u);
    EXPECT_EQ(utf8ByteIndexFromChar(text, 2), 4u);
    EXPECT_EQ(utf8ByteIndexFromChar(text, 3), 5u);
    EXPECT_EQ(utf8ByteIndexFromChar(text, 4), text.size());
    EXPECT_EQ(utf8CharIndexFromByte(text, 2), 2u);  // inside the three-byte character
    EXPECT_EQ(utf8CharIndexFromByte(text, 4), 2u);
    // A byte index past the end gives the full character count, 4.
    EXPECT_EQ(utf8CharIndexFromByte(text, 99), 4u);
    EXPECT_EQ(utf8Length("\xE3\x81"), 2u);
}
