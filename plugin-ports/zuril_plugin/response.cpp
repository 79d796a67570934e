/*
 * Builds every response text from a status, a reason phrase picked by reasonOf, a fixed charset
 * header and at most one more header; error is wire at 503 with the code in its header.
 */
#include "zuril_plugin/response.h"

namespace tavra::zuril {

namespace {

std::string_view reasonOf(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 400:
            return "Bad Request";
        // Any status other than 200, 204 and 400 reads "Service Unavailable", which is the phrase
        // error's 503 receives.
        default:
            return "Service Unavailable";
    }
}

}  // namespace

std::string wire(int status, std::string_view name, std::string_view value) {
    std::string text = "PLUGIN/2.0 ";
    text += std::to_string(status);
    text += ' ';
    text += reasonOf(status);
    text += "\r\nCharset: UTF-8\r\n";
    // An empty name drops the extra header, so wire(204, "", "") holds just the status line, the
    // charset line and the closing empty line.
    if (!name.empty()) {
        text += name;
        text += ": ";
        text += value;
        text += "\r\n";
    }
    text += "\r\n";
    return text;
}

std::string error(std::string_view code) {
    return wire(503, "X-Tavra-Error", code);
}

}  // namespace tavra::zuril
