#include "zuril_plugin/request_handler.h"

#include <string_view>

#include "zuril_plugin/plugin_request.h"
#include "zuril_plugin/response.h"

namespace tavra::zuril {

namespace {

constexpr std::string_view kVersion = "Tavra Zuril bridge/1.0";
constexpr std::string_view kScriptAnswerStart = "PLUGIN/2.0 200";

std::string answerReadable(const PluginRequest& request, const BridgePoll& poll) {
    const auto id = request.headers.find("id");
    if (id == request.headers.end()) return wire(400, "", "");
    if (id->second == "version") {
        return request.notify ? wire(204, "", "") : wire(200, "Value", kVersion);
    }
    if (id->second == "OnSecondChange") {
        std::string answer = poll();
        // A notification has no one to show a script to; the poll's record
        // of what plays stays, so the change is not reported later either.
        if (request.notify && answer.starts_with(kScriptAnswerStart)) return wire(204, "", "");
        return answer;
    }
    return wire(204, "", "");
}

}  // namespace

std::string answerRequest(const char* bytes, std::int64_t length, const BridgePoll& poll) {
    try {
        // A negative length read as unsigned is too long as well.
        if (bytes == nullptr || static_cast<std::uint64_t>(length) > kMaxRequestBytes) {
            return wire(400, "", "");
        }
        const std::optional<PluginRequest> request =
            parsePluginRequest(std::string_view(bytes, static_cast<std::size_t>(length)));
        if (!request) return wire(400, "", "");
        return answerReadable(*request, poll);
    } catch (...) {
        return error(kNativeFailure);
    }
}

}  // namespace tavra::zuril
