// SHA-1 (RFC 3174) in incremental form, so large inputs can be fed in chunks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum {
    shaSuccess = 0,
    shaNull = 1,          // a missing context or buffer
    shaInputTooLong = 2,  // more than 2^64 - 1 bits fed
    shaStateError = 3,    // input after the result was taken
};

constexpr size_t SHA1HashSize = 20;

struct SHA1Context {
    std::array<uint32_t, SHA1HashSize / 4> Intermediate_Hash;
    uint64_t Length;  // message length in bits
    size_t Message_Block_Index;
    std::array<uint8_t, 64> Message_Block;
    bool Computed;
    int Corrupted;
};

int SHA1Reset(SHA1Context* context);
// A zero length succeeds whatever the buffer.
int SHA1Input(SHA1Context* context, const uint8_t* message_array, size_t length);
int SHA1Result(SHA1Context* context, uint8_t Message_Digest[SHA1HashSize]);
