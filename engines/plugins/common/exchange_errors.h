#pragma once

namespace tavra::plugins::errors {

// Texts shared by every adapter; the limits' texts are in ExchangeProfile.
inline constexpr const char* kPipeFailed = "pipe failed";
inline constexpr const char* kHelperTimeout = "helper timeout";
inline constexpr const char* kHelperExited = "helper exited";
inline constexpr const char* kHelperReadFailed = "helper read failed";
inline constexpr const char* kHelperWriteFailed = "helper write failed";
inline constexpr const char* kHostCallbackLimit = "host callback limit exceeded";

}  // namespace tavra::plugins::errors
