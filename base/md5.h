// MD5 (RFC 1321) in incremental form, so large inputs can be fed in chunks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct MD5_CTX {
    std::array<uint32_t, 4> state;
    uint64_t count;  // message length in bits, modulo 2^64
    std::array<uint8_t, 64> buffer;
};

void MD5Init(MD5_CTX* context);
// A null input with a zero length is allowed and changes nothing.
void MD5Update(MD5_CTX* context, const uint8_t* input, size_t length);
// Writes the 16-byte digest and wipes the context.
void MD5Final(uint8_t digest[16], MD5_CTX* context);
