// One query to the bridge over TCP on 127.0.0.1 and its one-line reply, all
// within a fixed time from the start of the connection attempt.
#pragma once

#include <chrono>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

namespace tavra::zuril {

inline constexpr std::string_view kBridgeQuery =
    "{\"protocol\":\"tavra-zuril-dde/1\",\"service\":\"ZURIL\",\"topic\":\"ZURIL\","
    "\"query\":\"snapshot\"}\n";
inline constexpr std::chrono::milliseconds kBridgeTimeLimit{2000};
inline constexpr std::size_t kMaxReplyBytes = 1'048'576;
inline constexpr std::size_t kReplyReadBytes = 4096;

// Connects, sends the query, reads until the reply's LF and closes. The
// reply must be one line: its LF is the last byte received, and the text
// before it is a JSON object, which is returned. Throws BridgeFailure
// (unavailable) on any failure of the socket, the connection, the time limit
// or the reply's form. Never raises SIGPIPE.
nlohmann::json exchangeWithBridge(int port);

// The reply line (without its LF) read as a JSON object: a part nested
// deeper than the bound of everything read from outside is not built.
// Throws BridgeFailure (unavailable) for a text that is no JSON object.
nlohmann::json parseBridgeReply(std::string_view line);

}  // namespace tavra::zuril
