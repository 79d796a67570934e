// The statuses the local web server answers with, and their reason phrases.
#pragma once

#include <string_view>

namespace tavra::qev {

constexpr int kOk = 200;
constexpr int kBadRequest = 400;
constexpr int kForbidden = 403;
constexpr int kNotFound = 404;
constexpr int kMethodNotAllowed = 405;
constexpr int kContentTooLarge = 413;
constexpr int kHeaderTooLarge = 431;
constexpr int kReadError = 500;

// The reason phrase of one of the statuses above.
std::string_view reasonPhrase(int status);

}  // namespace tavra::qev
