// Fuzz entry point for the JSON mapping: any bytes must end in a value or an
// exception, a text holding a zero byte never reads, and once a value has
// been written and read back, writing and reading it again changes nothing.
//
// The first round trip may change the value: a negative integer below -2^63
// reads as a real, whose text has an exponent, and the nearest double of any
// such integer is -2^63 itself, which then reads as an integer. What is read
// from a written text must be written to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "builtins/vemu_json.h"

namespace {

std::string writeAndRead(const std::string& written) {
    return VemuJson::encode(VemuJson::parse(written), 0).dump();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Value value;
    try {
        value = VemuJson::parse(text);
    } catch (const std::exception&) {
        return 0;  // Invalid, too deep or not UTF-8: a valid outcome.
    }
    if (text.find('\0') != std::string::npos) std::abort();
    const std::string once = writeAndRead(VemuJson::encode(value, 0).dump());
    if (writeAndRead(once) != once) std::abort();
    return 0;
}
