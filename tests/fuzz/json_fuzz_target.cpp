// Fuzz entry point for the JSON mapping: any bytes must end in a value or an
// exception, and a value that came out of a document must write back as
// JSON that reads in again to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "builtins/vemu_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Value value;
    try {
        value = VemuJson::parse(text);
    } catch (const std::exception&) {
        return 0;  // Invalid, too deep or not UTF-8: a valid outcome.
    }
    const std::string written = VemuJson::encode(value, 0).dump();
    if (VemuJson::encode(VemuJson::parse(written), 0).dump() != written) std::abort();
    return 0;
}
