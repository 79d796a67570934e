// Members of the parent's answer to a host operation, as the built-ins read
// them. An answer that is not an object counts as one without members; a
// member of the wrong kind throws, which ends the command that made the call.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

// A boolean member; false when absent.
bool replyFlag(const nlohmann::json& reply, const char* key);

// An integer member; `fallback` when absent. A whole number too large for 32
// bits keeps its low 32 bits; a fraction is cut toward zero.
int32_t replyInteger(const nlohmann::json& reply, const char* key, int32_t fallback);
