#include "base/crc32.h"

#include <array>

namespace {

// Entry n is the CRC register after eight reflected steps starting from n.
constexpr std::array<uint32_t, 256> crc_table = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

}  // namespace

uint32_t update_crc32(const uint8_t* buffer, size_t length, uint32_t crc) {
    if (!buffer) return crc;
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i)
        c = crc_table[(c ^ buffer[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}
