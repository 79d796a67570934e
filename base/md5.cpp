/*
 * Computes MD5 in 64-byte blocks. MD5Update gathers input in the context buffer, runs MD5Transform
 * on each full block and keeps the length in bits. MD5Final pads, appends that length and writes
 * the state out. Encode and Decode convert between the state's words and little-endian bytes. A
 * context must go through MD5Init before any update, and MD5Final zeroes it.
 */
#include "base/md5.h"

#include <cstring>

namespace {

// Only the first byte is set, to its top bit; the brace initialiser zeroes the other 63.
constexpr std::array<uint8_t, 64> kPadding = {0x80};

uint32_t rotateLeft(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

uint32_t F(uint32_t x, uint32_t y, uint32_t z) {
    return (x & y) | (~x & z);
}
uint32_t G(uint32_t x, uint32_t y, uint32_t z) {
    return (x & z) | (y & ~z);
}
uint32_t H(uint32_t x, uint32_t y, uint32_t z) {
    return x ^ y ^ z;
}
uint32_t I(uint32_t x, uint32_t y, uint32_t z) {
    return y ^ (x | ~z);
}

// Little-endian words to bytes; `length` is a multiple of 4.
void Encode(uint8_t* output, const uint32_t* input, size_t length) {
    for (size_t i = 0, j = 0; j < length; ++i, j += 4) {
        output[j] = static_cast<uint8_t>(input[i]);
        output[j + 1] = static_cast<uint8_t>(input[i] >> 8);
        output[j + 2] = static_cast<uint8_t>(input[i] >> 16);
        output[j + 3] = static_cast<uint8_t>(input[i] >> 24);
    }
}

// Bytes to little-endian words; `length` is a multiple of 4.
void Decode(uint32_t* output, const uint8_t* input, size_t length) {
    for (size_t i = 0, j = 0; j < length; ++i, j += 4) {
        output[i] = static_cast<uint32_t>(input[j]) | (static_cast<uint32_t>(input[j + 1]) << 8) |
                    (static_cast<uint32_t>(input[j + 2]) << 16) |
                    (static_cast<uint32_t>(input[j + 3]) << 24);
    }
}

// Per-step shift amounts and sine-derived constants of the four rounds.
constexpr std::array<int, 64> kShifts = {
    7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
    14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
    4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21,
};

constexpr std::array<uint32_t, 64> kSines = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

void MD5Transform(std::array<uint32_t, 4>& state, const uint8_t* block) {
    uint32_t x[16];
    Decode(x, block, 64);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int k;
        // Each quarter of the 64 steps uses its own function and word order; at step 17, for
        // example, k is (85 + 1) % 16 = 6.
        switch (i / 16) {
            case 0:
                f = F(b, c, d);
                k = i;
                break;
            case 1:
                f = G(b, c, d);
                k = (5 * i + 1) % 16;
                break;
            case 2:
                f = H(b, c, d);
                k = (3 * i + 5) % 16;
                break;
            default:
                f = I(b, c, d);
                k = (7 * i) % 16;
                break;
        }
        const uint32_t rotated = rotateLeft(a + f + kSines[i] + x[k], kShifts[i]);
        // The four registers rotate one place per step, with only b taking the new value.
        a = d;
        d = c;
        c = b;
        b = b + rotated;
    }
    // Adding the block's result to the previous state, rather than replacing it, chains the
    // blocks.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

void MD5Init(MD5_CTX* context) {
    context->state = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    context->count = 0;
    context->buffer.fill(0);
}

void MD5Update(MD5_CTX* context, const uint8_t* input, size_t length) {
    if (length == 0) return;
    // The count of bytes already waiting in the buffer, taken before the count grows: after 10
    // bytes, index is 10.
    const size_t index = static_cast<size_t>((context->count >> 3) & 0x3F);
    // Wrapping is the defined behaviour: MD5 keeps the length modulo 2^64 bits.
    context->count += static_cast<uint64_t>(length) << 3;

    const size_t partLength = 64 - index;
    size_t i = 0;
    // With 10 bytes waiting and 100 arriving, 54 complete the buffer for one transform, no whole
    // block follows, and the remaining 46 go to the buffer's start.
    if (length >= partLength) {
        std::memcpy(context->buffer.data() + index, input, partLength);
        MD5Transform(context->state, context->buffer.data());
        for (i = partLength; length - i >= 64; i += 64)
            MD5Transform(context->state, input + i);
        std::memcpy(context->buffer.data(), input + i, length - i);
    } else {
        std::memcpy(context->buffer.data() + index, input, length);
    }
}

void MD5Final(uint8_t digest[16], MD5_CTX* context) {
    uint8_t bits[8];
    // The length is captured before padding, because the padding updates below also add to the
    // count.
    const uint32_t countWords[2] = {static_cast<uint32_t>(context->count),
                                    static_cast<uint32_t>(context->count >> 32)};
    Encode(bits, countWords, 8);

    const size_t index = static_cast<size_t>((context->count >> 3) & 0x3F);
    // Pads so that 56 bytes sit in the buffer, leaving room for the 8 length bytes: index 10 pads
    // 46, and index 60 pads 60 to reach 120, one block plus 56.
    const size_t padLength = index < 56 ? 56 - index : 120 - index;
    MD5Update(context, kPadding.data(), padLength);
    MD5Update(context, bits, 8);
    Encode(digest, context->state.data(), 16);
    *context = MD5_CTX{};
}
