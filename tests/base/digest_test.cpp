/*
 * Tests the digest helpers: md5_hex, sha1_hex and crc32_hex over whole texts, StreamingDigest fed
 * in pieces, digestHexOfStream over streams, digestKindFromName, to_hex, update_crc32 and the SHA1
 * context functions. One table of known digests from vectors() is checked both whole and
 * piecewise, so every way of feeding the same bytes must reach the same hex text. Lengths around
 * the 64-byte block and past 2^31 bytes exercise the padding and the length field.
 */
#include "base/digest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/crc32.h"
#include "base/sha1.h"

namespace {

// Each entry pairs an input with its expected lowercase hex digest for each of the three kinds.
struct DigestVector {
    std::string input;
    const char* md5;
    const char* sha1;
    const char* crc32;
};

const std::vector<DigestVector>& vectors() {
    // A function-local static builds the table, million-byte input included, once and only on
    // first use.
    static const std::vector<DigestVector> v = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "00000000"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
         "352441c2"},
        {"123456789", "25f9e794323b453885f5181f1b624d0b",
         "f7c3bc1d808e04732adf679965ccc34ca7ae3441", "cbf43926"},
        // 56 bytes: the padding no longer fits the first block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "8215ef0796a20bcaaae116d3876c664a", "84983e441c3bd26ebaae4aa1f95129e5e54670f1",
         "171a3f5f"},
        {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b",
         "4a3dec2d1f8245280855c42db0ee4239f917fdb8", "15e87871"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21",
         "34aa973cd4c4daa4f61eeb2bdbad27316534016f", "dc25bfbc"},
    };
    return v;
}

TEST(Digest, KnownVectorsOverWholeText) {
    for (const DigestVector& v : vectors()) {
        SCOPED_TRACE(v.input.substr(0, 16) + " (" + std::to_string(v.input.size()) + " bytes)");
        EXPECT_EQ(md5_hex(v.input), v.md5);
        EXPECT_EQ(sha1_hex(v.input), v.sha1);
        EXPECT_EQ(crc32_hex(v.input), v.crc32);
    }
}

// Feeds the input in pieces whose sizes cycle through awkward lengths around
// the 64-byte block, so partial blocks are carried across every boundary.
std::string digestInPieces(DigestKind kind, const std::string& input, size_t firstPiece) {
    // The sizes include 0, the block edges and odd values; starting the cycle at firstPiece shifts
    // where each boundary falls in the input.
    static const size_t kPieces[] = {1, 63, 64, 65, 0, 127, 3, 55, 56, 57, 200};
    StreamingDigest digest(kind);
    size_t pos = 0;
    size_t i = firstPiece;
    while (pos < input.size()) {
        // Clamping to what remains makes the last piece short, so pos ends exactly at
        // input.size(); for 3 bytes from offset 0 the pieces are 1, then min(63, 2) = 2.
        const size_t n = std::min(kPieces[i % std::size(kPieces)], input.size() - pos);
        digest.update(std::string_view(input).substr(pos, n));
        pos += n;
        ++i;
    }
    return digest.finishHex();
}

TEST(Digest, ChunkedFeedingMatchesWholeText) {
    for (const DigestVector& v : vectors()) {
        // Offsets 0, 1 and 5 start the cycle at pieces of 1, 63 and 0 bytes.
        for (size_t offset : {0u, 1u, 5u}) {
            SCOPED_TRACE(std::to_string(v.input.size()) + " bytes, offset " +
                         std::to_string(offset));
            EXPECT_EQ(digestInPieces(DigestKind::Md5, v.input, offset), v.md5);
            EXPECT_EQ(digestInPieces(DigestKind::Sha1, v.input, offset), v.sha1);
            EXPECT_EQ(digestInPieces(DigestKind::Crc32, v.input, offset), v.crc32);
        }
    }
}

TEST(Digest, EveryLengthAroundTheBlockSizeAgreesWhenSplitAnywhere) {
    // Whole-text and two-piece digests agree for every length and split point
    // near one and two blocks, where padding spills into an extra block.
    std::string text;
    for (int i = 0; i < 130; ++i)
        text.push_back(static_cast<char>('A' + i % 26));
    // With one padding byte and an 8-byte length, 55 bytes still fit one block but 56 spill into a
    // second; 119 and 120 do the same at two blocks.
    for (size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u}) {
        const std::string input = text.substr(0, length);
        for (DigestKind kind : {DigestKind::Md5, DigestKind::Sha1, DigestKind::Crc32}) {
            const std::string whole = digestHex(kind, input);
            // Splits at 0 and at length make one of the two pieces empty.
            for (size_t split = 0; split <= length; ++split) {
                StreamingDigest digest(kind);
                digest.update(std::string_view(input).substr(0, split));
                digest.update(std::string_view(input).substr(split));
                ASSERT_EQ(digest.finishHex(), whole) << "length " << length << " split " << split;
            }
        }
    }
}

// Digest of 2^31 + 3 zero bytes fed in 1 MiB chunks: past a signed 32-bit
// byte count and a 32-bit bit count, so a short length field would give
// another digest. (CRC-32 keeps no length, so only MD5 and SHA-1 are run.)
std::string digestOfTwoGibibytesAndThree(DigestKind kind) {
    // 2048 chunks of 1 MiB are 2^31 bytes, and three more give 2^31 + 3.
    const std::string chunk(1 << 20, '\0');
    StreamingDigest digest(kind);
    for (int i = 0; i < 2048; ++i)
        digest.update(chunk);
    digest.update(std::string(3, '\0'));
    return digest.finishHex();
}

TEST(Digest, Md5OfMoreThanTwoGibibytesKeepsFullLength) {
    EXPECT_EQ(digestOfTwoGibibytesAndThree(DigestKind::Md5), "3f082206ff2ec77183bd3418249b2d85");
}

TEST(Digest, Sha1OfMoreThanTwoGibibytesKeepsFullLength) {
    EXPECT_EQ(digestOfTwoGibibytesAndThree(DigestKind::Sha1),
              "01a42950dfec4733a0b3a33a737adc78c254248e");
}

TEST(Digest, KindNamesAreCaseBlindAndExact) {
    // Case does not matter, but the spelling must be exact: no hyphen, no trailing space and no
    // other algorithm.
    const std::pair<const char*, std::optional<DigestKind>> cases[] = {
        {"md5", DigestKind::Md5},     {"MD5", DigestKind::Md5}, {"Sha1", DigestKind::Sha1},
        {"CRC32", DigestKind::Crc32}, {"sha-1", std::nullopt},  {"sha256", std::nullopt},
        {"", std::nullopt},           {"md5 ", std::nullopt},   {"crc-32", std::nullopt},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(digestKindFromName(name), expected) << name;
    }
}

TEST(Digest, StreamDigestReadsToTheEnd) {
    std::string data(200000, 'x');
    // A zero byte mid-stream must be digested like any other byte, not end the read.
    data[12345] = '\0';
    std::istringstream in(data);
    EXPECT_EQ(digestHexOfStream(DigestKind::Sha1, in), sha1_hex(data));

    std::istringstream empty("");
    // An empty stream gives the digest of no bytes, the same as the empty entry in vectors().
    EXPECT_EQ(digestHexOfStream(DigestKind::Md5, empty), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Digest, StreamDigestFailsOnUnreadableSource) {
    std::ifstream missing("/nonexistent/dir/file", std::ios::binary);
    EXPECT_EQ(digestHexOfStream(DigestKind::Md5, missing), std::nullopt);

    // Where a directory opens as a file stream, reading it must fail and give nullopt; where it
    // does not open, the check is skipped.
    std::ifstream directory(std::filesystem::temp_directory_path(), std::ios::binary);
    if (directory.is_open()) {
        EXPECT_EQ(digestHexOfStream(DigestKind::Crc32, directory), std::nullopt);
    }
}

TEST(Digest, ToHexPadsEveryByte) {
    const uint8_t bytes[] = {0x00, 0x0f, 0xa0, 0xff};
    // Each byte gives two lowercase digits, with a leading zero below 0x10; a length of zero gives
    // the empty string.
    EXPECT_EQ(to_hex(bytes, 4), "000fa0ff");
    EXPECT_EQ(to_hex(bytes, 0), "");
}

TEST(Crc32, ContinuesAPreviousValueAndIgnoresNullBuffer) {
    const auto* all = reinterpret_cast<const uint8_t*>("123456789");
    // Passing the first result as the starting value continues the CRC, so 4 bytes and then 5
    // equal one pass over all 9.
    const uint32_t first = update_crc32(all, 4, 0);
    EXPECT_EQ(update_crc32(all + 4, 5, first), 0xCBF43926u);
    // A null buffer returns the given value unchanged, whatever the length.
    EXPECT_EQ(update_crc32(nullptr, 10, 0x1234u), 0x1234u);
}

TEST(Sha1, ReturnCodesFollowTheReferenceInterface) {
    SHA1Context context;
    uint8_t digest[SHA1HashSize];
    const auto* abc = reinterpret_cast<const uint8_t*>("abc");

    EXPECT_EQ(SHA1Reset(nullptr), shaNull);
    ASSERT_EQ(SHA1Reset(&context), shaSuccess);
    EXPECT_EQ(SHA1Input(&context, nullptr, 3), shaNull);
    // A null buffer with length 0 succeeds because nothing is read.
    EXPECT_EQ(SHA1Input(&context, nullptr, 0), shaSuccess);
    EXPECT_EQ(SHA1Input(&context, abc, 3), shaSuccess);
    EXPECT_EQ(SHA1Result(&context, nullptr), shaNull);
    ASSERT_EQ(SHA1Result(&context, digest), shaSuccess);
    EXPECT_EQ(to_hex(digest, SHA1HashSize), "a9993e364706816aba3e25717850c26c9cd0d89d");

    // A second result gives the same digest; input after it spoils the context.
    ASSERT_EQ(SHA1Result(&context, digest), shaSuccess);
    EXPECT_EQ(to_hex(digest, SHA1HashSize), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // After a result, more input is a state error, and a later result then fails as well.
    EXPECT_EQ(SHA1Input(&context, abc, 3), shaStateError);
    EXPECT_EQ(SHA1Result(&context, digest), shaStateError);
}

}  // namespace
