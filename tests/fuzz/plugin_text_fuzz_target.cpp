// Fuzz entry point for the framing checks of PLUGIN/2.0 texts: any bytes, as
// the request handed to a dictionary and as the response it gives back. A
// text either passes or is refused; what passes keeps the promised shape.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/plugin_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool framed =
        text.size() <= kMaxPluginMessageBytes && text.find("\r\n\r\n") != std::string_view::npos;
    if (isValidPluginRequest(text) && (!framed || text.find('\0') != std::string_view::npos))
        std::abort();
    int32_t status = -1;
    if (isValidPluginResponse(text, status) && (!framed || status < 100 || status > 599))
        std::abort();
    return 0;
}
