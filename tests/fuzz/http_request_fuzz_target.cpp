// Fuzz entry point for the local web server's request checks: any bytes
// must end in a status, or in a target whose decoded path begins with "/"
// and holds no control byte and no backslash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "qev_http_helper/http_request.h"
#include "qev_http_helper/request_path.h"

namespace {

constexpr int kPort = 8000;

void checkDecoded(std::string_view target) {
    std::string path;
    if (!tavra::qev::decodePath(target, path)) return;
    if (path.empty() || path.front() != '/') std::abort();
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == '\\' || byte == 0x7f) std::abort();
    }
    if (tavra::qev::mime(path).empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tavra::qev::RequestHead head = tavra::qev::checkRequest(text, kPort);
    if (head.status == 0) {
        checkDecoded(head.target);
    } else if (head.status != 400 && head.status != 403 && head.status != 405) {
        std::abort();
    }
    std::map<std::string, std::string> headers;
    tavra::qev::parseHeaders(text, headers);
    checkDecoded(text);
    return 0;
}
