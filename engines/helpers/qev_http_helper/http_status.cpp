/*
 * Maps each status constant to the reason phrase its status line carries. Any other number gets an
 * empty phrase, and replyHeader then ends the status line with a bare space.
 */
#include "qev_http_helper/http_status.h"

namespace tavra::qev {

std::string_view reasonPhrase(int status) {
    switch (status) {
        case kOk: return "OK";
        case kBadRequest: return "Bad Request";
        case kForbidden: return "Forbidden";
        case kNotFound: return "Not Found";
        case kMethodNotAllowed: return "Method Not Allowed";
        case kContentTooLarge: return "Content Too Large";
        case kHeaderTooLarge: return "Request Header Fields Too Large";
        case kReadError: return "Read Error";
        default: return "";
    }
}

}  // namespace tavra::qev
