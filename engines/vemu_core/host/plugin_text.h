// The framing checks of PLUGIN/2.0 messages around a dictionary's `request`
// function: the request handed in and the response it gives back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr size_t kMaxPluginMessageBytes = 1048576;

// An accepted start line ("GET PLUGIN/2.0", "NOTIFY PLUGIN/2.0M", ...), at
// most 1 MiB, no NUL byte, and the closing empty line.
bool isValidPluginRequest(std::string_view wire);

// The status of a response: the three characters after its first blank when
// they are all digits, else 0. Only a valid response (protocol PLUGIN/2.0 or
// PLUGIN/2.0M, status 100..599, at most 1 MiB, closing empty line) gives true.
bool isValidPluginResponse(std::string_view response, int32_t& status);
