/*
 * Vets a raw request head before any file is touched. checkRequest checks the method and version
 * on the request line and hands the remaining lines to parseHeaders. It then demands a Host that
 * names this loopback port and, when one is sent, a matching Origin. A refusal carries only a
 * status; success carries the target and whether the body is left out.
 */
#include "qev_http_helper/http_request.h"

#include <string>

#include "base/ascii_case.h"
#include "qev_http_helper/http_status.h"
#include "qev_http_helper/port_config.h"

namespace tavra::qev {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

RequestHead refuse(int status) {
    return RequestHead{status, {}, false};
}

bool allowedHost(const std::string& host, int port) {
    const std::string portText = ":" + std::to_string(port);
    return host == "localhost" + portText || host == "127.0.0.1" + portText;
}

}  // namespace

bool parseHeaders(std::string_view lines, std::map<std::string, std::string>& headers) {
    while (true) {
        const std::size_t end = lines.find(kLineEnd);
        const std::string_view line = lines.substr(0, end);
        // An empty line, or an empty remainder, ends the headers, and no bytes after the blank
        // line are examined.
        if (line.empty()) return true;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return false;
        std::string name = asciiLower(line.substr(0, colon));
        // A repeated name is refused rather than overwritten, so exactly one value per name
        // reaches the checks below.
        if (!headers.emplace(std::move(name), std::string(trim(line.substr(colon + 1)))).second)
            return false;
        if (end == std::string_view::npos) return true;
        lines.remove_prefix(end + kLineEnd.size());
    }
}

RequestHead checkRequest(std::string_view received, int port) {
    const std::size_t lineEnd = received.find(kLineEnd);
    const std::string_view requestLine = received.substr(0, lineEnd);
    const std::size_t firstSpace = requestLine.find(' ');
    if (firstSpace == std::string_view::npos) return refuse(kBadRequest);
    const std::size_t secondSpace = requestLine.find(' ', firstSpace + 1);
    if (secondSpace == std::string_view::npos) return refuse(kBadRequest);

    const std::string_view method = requestLine.substr(0, firstSpace);
    if (method != "GET" && method != "HEAD") return refuse(kMethodNotAllowed);
    const std::string_view version = requestLine.substr(secondSpace + 1);
    // The text after the second space must be exactly the version, so a target that holds a space
    // is refused here.
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return refuse(kBadRequest);

    std::map<std::string, std::string> headers;
    if (lineEnd != std::string_view::npos &&
        !parseHeaders(received.substr(lineEnd + kLineEnd.size()), headers))
        return refuse(kBadRequest);

    const auto host = headers.find("host");
    const std::string hostValue = host == headers.end() ? std::string() : asciiLower(host->second);
    if (!allowedHost(hostValue, port)) return refuse(kForbidden);
    const auto origin = headers.find("origin");
    if (origin != headers.end() && origin->second != "http://" + hostValue) return refuse(kForbidden);

    return RequestHead{0, std::string(requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1)),
                       method == "HEAD"};
}

}  // namespace tavra::qev
