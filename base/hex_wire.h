// The hexadecimal wire of the Orlek line protocol: the form in which
// TavraOrlekPlugin and orlek_helper pass PLUGIN texts to each other inside
// their JSON lines. Both sides share it, so it lives here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavra::base {

// Longest hexadecimal wire either side of the Orlek line protocol decodes:
// two characters per byte of an 8 MiB message.
inline constexpr std::size_t kHexWireLimit = 16'777'216;

// Two lowercase hexadecimal digits per byte, high nibble first.
std::string encodeHexWire(std::string_view bytes);

// The bytes of a wire made by encodeHexWire. Raises `lengthError` for an odd
// length or one over kHexWireLimit, and "invalid hex" for any character but
// 0-9 and a-f (capitals included).
std::string decodeHexWire(std::string_view wire, const char* lengthError);

}  // namespace tavra::base
