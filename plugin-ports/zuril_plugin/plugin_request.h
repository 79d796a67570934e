// Reading a PLUGIN/2.0 request: its start line and headers, with every
// defect of form making the whole request unreadable.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tavra::zuril {

// Requests longer than this are refused without being looked at.
inline constexpr std::size_t kMaxRequestBytes = 1'048'576;

struct PluginRequest {
    bool notify = false;
    // Header name, lower-cased, to its value without surrounding white space.
    std::map<std::string, std::string> headers;
};

// The request in `bytes`, or nothing when it holds a NUL byte, is not UTF-8,
// does not end in an empty line, has a start line other than GET or NOTIFY
// of PLUGIN/2.0 or PLUGIN/2.0M, or has a header line without a name before
// a colon or with a name seen before.
std::optional<PluginRequest> parsePluginRequest(std::string_view bytes);

}  // namespace tavra::zuril
