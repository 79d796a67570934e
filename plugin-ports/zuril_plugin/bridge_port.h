// Where the bridge listens: the TCP port from the environment or from
// zuril-bridge.json in the Resources folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace tavra::zuril {

inline constexpr const char* kBridgePortVariable = "TAVRA_ZURIL_BRIDGE_PORT";
inline constexpr std::string_view kBridgeSettingsFile = "zuril-bridge.json";

// The variable, when set (even empty), alone decides; otherwise the file in
// `resources` does. Throws BridgeFailure: not configured when the variable is
// unset and the file cannot be read, invalid port for any unusable value.
int bridgePort(const std::optional<std::filesystem::path>& resources);

// The port written in the variable: a whole base-10 number from 1 to 65535,
// leading white space and a sign allowed, nothing after the digits.
int portFromVariable(const char* value);

// The port in the bytes of zuril-bridge.json: a JSON object whose member
// "port" is an integral number (not a boolean) from 1 to 65535.
int portFromSettings(std::string_view bytes);

}  // namespace tavra::zuril
