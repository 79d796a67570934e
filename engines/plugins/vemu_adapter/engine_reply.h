// What TavraVemuPlugin reads in the engine's replies: whether a load reply
// names every configured dictionary, the status it shows in its log line,
// and the response that a request's reply gives the host.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tavra::vemu_adapter {

// Whether the reply is an object whose "loaded_dics" array holds every
// configured dictionary (compared by weakly canonical path under `ghost`).
bool loadedEveryDictionary(const nlohmann::json& reply, const std::filesystem::path& ghost,
                           const std::vector<std::string>& dictionaries);

// The reply's integer "status" when it has one that fits, else 0.
int loggedStatus(const nlohmann::json& reply);

// The PLUGIN response for the reply to a request: the reply's "wire" in the
// charset it names when "ok" is true, else a "Framework Error" status
// response. Raises an error for a reply of the wrong shape (not an object,
// an "ok" that is not a boolean, a "wire" that is not text).
std::string requestResponse(const nlohmann::json& reply);

}  // namespace tavra::vemu_adapter
