// The plug-in's PLUGIN/2.0 responses and the error codes they carry.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tavra::zuril {

inline constexpr std::string_view kNativeFailure = "zuril_native_failure";
inline constexpr std::string_view kBridgeNotConfigured = "zuril_bridge_not_configured";
inline constexpr std::string_view kBridgeInvalidPort = "zuril_bridge_invalid_port";
inline constexpr std::string_view kBridgeUnavailable = "zuril_bridge_unavailable";
inline constexpr std::string_view kBridgeInvalidSnapshot = "zuril_bridge_invalid_snapshot";
inline constexpr std::string_view kBridgeInvalidInstance = "zuril_bridge_invalid_instance";
inline constexpr std::string_view kBridgeDuplicateInstance = "zuril_bridge_duplicate_instance";

// A whole response: the status line, "Charset: UTF-8", the one header when
// its name is not empty, and the empty line, each ended by CR LF.
std::string wire(int status, std::string_view name, std::string_view value);

// The 503 response carrying an error code in "X-Tavra-Error".
std::string error(std::string_view code);

// A bridge poll that ends in one of the codes above; the poll answers with
// error(code()).
class BridgeFailure : public std::runtime_error {
public:
    explicit BridgeFailure(std::string_view code) : std::runtime_error(std::string(code)) {}
    std::string_view code() const { return what(); }
};

}  // namespace tavra::zuril
