// The answer to one PLUGIN/2.0 request, from the raw arguments of the
// request export to a whole response text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace tavra::zuril {

// One bridge poll, answering with a whole response.
using BridgePoll = std::function<std::string()>;

// Never throws: a malformed request answers 400, and an exception escaping
// the handling (the poll's included) answers the native-failure error.
std::string answerRequest(const char* bytes, std::int64_t length, const BridgePoll& poll);

}  // namespace tavra::zuril
