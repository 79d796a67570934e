// CRC-32 as used by zlib, PNG and IEEE 802.3 (reflected polynomial
// 0xEDB88320, initial value and final exclusive-or 0xFFFFFFFF).
#pragma once

#include <cstddef>
#include <cstdint>

// Continues a finished CRC over more bytes: a whole buffer is digested with a
// previous value of 0. A null buffer returns the previous value unchanged.
uint32_t update_crc32(const uint8_t* buffer, size_t length, uint32_t crc);
