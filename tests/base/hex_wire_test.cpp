// The hexadecimal wire of the Orlek line protocol.

#include "base/hex_wire.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using tavra::base::decodeHexWire;
using tavra::base::encodeHexWire;

// The text of the error decoding `wire` raises ("" when it raises none).
std::string decodeError(const std::string& wire) {
    // Only std::runtime_error is caught, so any other exception escapes and fails the test; the
    // second argument is the same text the length cases below expect.
    try {
        decodeHexWire(wire, "too long");
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

TEST(HexWire, EveryByteIsTwoLowercaseDigitsHighNibbleFirstAndDecodesBack) {
    std::string bytes;
    for (int value = 0; value < 256; ++value)
        bytes.push_back(static_cast<char>(value));
    const std::string wire = encodeHexWire(bytes);
    EXPECT_EQ(wire.substr(0, 8), "00010203");
    // Each byte takes two digits, so byte 0x9f starts at offset 2 * 0x9f; the run 9f, a0, a1
    // checks lowercase letters and the step from a digit to a letter.
    EXPECT_EQ(wire.substr(2 * 0x9f, 6), "9fa0a1");
    EXPECT_EQ(wire.substr(wire.size() - 4), "feff");
    EXPECT_EQ(decodeHexWire(wire, "too long"), bytes);
    EXPECT_EQ(encodeHexWire(""), "");
    EXPECT_EQ(decodeHexWire("", "too long"), "");
}

TEST(HexWire, OnlyEvenLowercaseWiresUpTo16MiBDecode) {
    // 16'777'216 digits is the longest wire accepted and decodes to half as many bytes; two more
    // digits make it too long.
    std::string longest(16'777'216, 'a');
    EXPECT_EQ(decodeHexWire(longest, "too long").size(), 8'388'608u);
    const struct {
        std::string wire;
        const char* error;
    } cases[] = {
        {"abc", "too long"},
        {longest + "00", "too long"},
        {"4A", "invalid hex"},
        {"g0", "invalid hex"},
        {"0 ", "invalid hex"},
        {"-1", "invalid hex"},
        {std::string("0\0", 2), "invalid hex"},
    };
    for (const auto& c : cases) {
        // Only the first 8 characters go into the trace, which keeps the 16 MiB case readable.
        SCOPED_TRACE(c.wire.substr(0, 8));
        EXPECT_EQ(decodeError(c.wire), c.error);
    }
}

}  // namespace
