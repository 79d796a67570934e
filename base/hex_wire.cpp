#include "base/hex_wire.h"

#include <cstdint>
#include <stdexcept>

#include "base/digest.h"

namespace tavra::base {

namespace {

// Lowercase digits only: the wire is written in lower case, and a capital
// marks a text that was not made by encodeHexWire (hexDigitValue accepts both).
int nibble(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    throw std::runtime_error("invalid hex");
}

}  // namespace

std::string encodeHexWire(std::string_view bytes) {
    return to_hex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::string decodeHexWire(std::string_view wire, const char* lengthError) {
    if (wire.size() % 2 != 0 || wire.size() > kHexWireLimit) {
        throw std::runtime_error(lengthError);
    }
    std::string bytes(wire.size() / 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(nibble(wire[2 * i]) * 16 + nibble(wire[2 * i + 1]));
    }
    return bytes;
}

}  // namespace tavra::base
