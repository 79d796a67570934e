/*
 * Builds a header-only reply: failure(502, "Helper Failure") starts with "PLUGIN/2.0 502 Helper
 * Failure".
 */
#include "vemu_adapter/status_response.h"

namespace tavra::vemu_adapter {

std::string failure(std::int64_t status, std::string_view reason) {
    std::string text = "PLUGIN/2.0 " + std::to_string(status) + " ";
    text.append(reason);
    text.append("\r\nCharset: UTF-8\r\n\r\n");
    return text;
}

}  // namespace tavra::vemu_adapter
