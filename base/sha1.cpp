/*
 * Computes SHA-1 incrementally. SHA1Input copies bytes into a 64-byte block and counts their bits,
 * and SHA1ProcessMessageBlock folds each full block into the five-word intermediate hash.
 * SHA1Result pads the tail once, then writes the hash big-endian. Calls go Reset, any number of
 * Input, then Result. Input after Result marks the context corrupted, and a corrupted context
 * refuses Input and Result until the next Reset. Calling Result again returns the same digest,
 * because the padding is skipped once Computed is set.
 */
#include "base/sha1.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t circularShift(int bits, uint32_t word) {
    // Rotates left. Here bits is only 1, 5 or 30, so neither shift reaches the 32-bit width.
    return (word << bits) | (word >> (32 - bits));
}

void SHA1ProcessMessageBlock(SHA1Context* context) {
    constexpr uint32_t K[4] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};
    uint32_t W[80];
    // The 64 block bytes become sixteen big-endian words, e.g. bytes 61 62 63 80 give W[0] =
    // 0x61626380.
    for (int t = 0; t < 16; ++t) {
        const uint8_t* p = context->Message_Block.data() + t * 4;
        W[t] = (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
               (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
    }
    // The other 64 words each mix four earlier words and rotate by one, so later rounds depend on
    // every byte of the block.
    for (int t = 16; t < 80; ++t) {
        W[t] = circularShift(1, W[t - 3] ^ W[t - 8] ^ W[t - 14] ^ W[t - 16]);
    }

    uint32_t A = context->Intermediate_Hash[0];
    uint32_t B = context->Intermediate_Hash[1];
    uint32_t C = context->Intermediate_Hash[2];
    uint32_t D = context->Intermediate_Hash[3];
    uint32_t E = context->Intermediate_Hash[4];
    // One round step; the four rounds differ only in their mixing function.
    auto step = [&](int t, uint32_t f, uint32_t k) {
        const uint32_t temp = circularShift(5, A) + f + E + W[t] + k;
        E = D;
        D = C;
        C = circularShift(30, B);
        B = A;
        A = temp;
    };
    for (int t = 0; t < 20; ++t)
        step(t, (B & C) | (~B & D), K[0]);
    for (int t = 20; t < 40; ++t)
        step(t, B ^ C ^ D, K[1]);
    for (int t = 40; t < 60; ++t)
        step(t, (B & C) | (B & D) | (C & D), K[2]);
    for (int t = 60; t < 80; ++t)
        step(t, B ^ C ^ D, K[3]);
    context->Intermediate_Hash[0] += A;
    context->Intermediate_Hash[1] += B;
    context->Intermediate_Hash[2] += C;
    context->Intermediate_Hash[3] += D;
    context->Intermediate_Hash[4] += E;
    // Resetting the index lets both SHA1Input and the padding start a fresh block after each
    // processed one.
    context->Message_Block_Index = 0;
}

// Appends the 0x80 marker, zeros and the 64-bit big-endian bit length,
// spilling into a second block when the first has no room for the length.
void SHA1PadMessage(SHA1Context* context) {
    auto& block = context->Message_Block;
    size_t& index = context->Message_Block_Index;
    // After 55 bytes the marker lands at 55 and the index becomes 56, so the length still fits.
    // After 56 bytes the index becomes 57 > 56: the rest is zeroed, that block is processed, and
    // the length goes into a second block that is otherwise all zero.
    block[index++] = 0x80;
    if (index > 56) {
        std::fill(block.begin() + static_cast<std::ptrdiff_t>(index), block.end(), 0);
        SHA1ProcessMessageBlock(context);
    }
    std::fill(block.begin() + static_cast<std::ptrdiff_t>(index), block.begin() + 56, 0);
    // The bit count goes into bytes 56..63, most significant byte first.
    for (int i = 0; i < 8; ++i) {
        block[56 + i] = static_cast<uint8_t>(context->Length >> (56 - 8 * i));
    }
    SHA1ProcessMessageBlock(context);
}

}  // namespace

int SHA1Reset(SHA1Context* context) {
    if (!context) return shaNull;
    context->Length = 0;
    context->Message_Block_Index = 0;
    context->Message_Block.fill(0);
    context->Intermediate_Hash = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    context->Computed = false;
    context->Corrupted = shaSuccess;
    return shaSuccess;
}

int SHA1Input(SHA1Context* context, const uint8_t* message_array, size_t length) {
    // A zero length returns before any check, so it succeeds even with a null context or after
    // Result.
    if (length == 0) return shaSuccess;
    if (!context || !message_array) return shaNull;
    if (context->Computed) {
        context->Corrupted = shaStateError;
        return shaStateError;
    }
    if (context->Corrupted) return context->Corrupted;

    while (length > 0) {
        // Takes at most what fills the current block, e.g. index 60 and 10 bytes gives 4 now and 6
        // into the next block.
        const size_t take = std::min(length, 64 - context->Message_Block_Index);
        const uint64_t bits = static_cast<uint64_t>(take) * 8;
        // Unsigned wraparound of the bit counter means more than 2^64 - 1 bits. The chunk is then
        // not copied and the context stays corrupted until Reset.
        if (context->Length + bits < context->Length) {
            context->Corrupted = shaInputTooLong;
            return shaInputTooLong;
        }
        context->Length += bits;
        std::memcpy(context->Message_Block.data() + context->Message_Block_Index, message_array,
                    take);
        context->Message_Block_Index += take;
        message_array += take;
        length -= take;
        if (context->Message_Block_Index == 64) SHA1ProcessMessageBlock(context);
    }
    return shaSuccess;
}

int SHA1Result(SHA1Context* context, uint8_t Message_Digest[SHA1HashSize]) {
    if (!context || !Message_Digest) return shaNull;
    if (context->Corrupted) return context->Corrupted;
    if (!context->Computed) {
        SHA1PadMessage(context);
        context->Message_Block.fill(0);  // no message bytes stay behind
        context->Length = 0;
        context->Computed = true;
    }
    // Byte i comes from word i / 4, shifted by 24, 16, 8, then 0, so each word is written high
    // byte first.
    for (size_t i = 0; i < SHA1HashSize; ++i) {
        Message_Digest[i] =
            static_cast<uint8_t>(context->Intermediate_Hash[i / 4] >> (8 * (3 - (i % 4))));
    }
    return shaSuccess;
}
