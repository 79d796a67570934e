// The bridge's snapshot of the player's instances, checked whole before
// anything in it is used.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavra::zuril {

inline constexpr std::string_view kBridgeProtocol = "tavra-zuril-dde/1";
inline constexpr std::size_t kMaxInstances = 32;
// In UTF-16 code units.
inline constexpr std::size_t kMaxInstanceTextLength = 8192;

// One instance as the bridge reported it; texts are UTF-8 as received.
struct PlayerInstance {
    std::string id;
    std::string status;    // getstatus
    std::string playFile;  // getplayfile: checked, not used
    std::string fileName;  // getfilename
    std::string title;     // gettitle
    std::optional<std::string> wrd;  // only when the member is a text
};

struct BridgeSnapshot {
    std::string session;
    std::vector<PlayerInstance> instances;
};

// Throws BridgeFailure: invalid snapshot for a wrong protocol, an error
// member (any value), a session that is not a text, instances that are not
// an array or more than kMaxInstances of them; then, instance by instance in
// order, invalid instance for a non-object or a key text missing, not a text
// or too long, duplicate instance for an empty id or one already seen.
BridgeSnapshot readSnapshot(const nlohmann::json& reply);

}  // namespace tavra::zuril
