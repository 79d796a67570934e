// What every built-in shares: reading arguments by position with fixed
// defaults, recording a failure in the interpreter's last-error number, and
// the diagnostic lines some built-ins write to standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/value.h"

class VM;

using BuiltinArgs = std::vector<Value>;

// Extra arguments are ignored and a missing one is never an error: each
// reader answers the caller's default when the position is not there.
inline bool hasArg(const BuiltinArgs& args, size_t i) {
    return i < args.size();
}

inline const Value* argAt(const BuiltinArgs& args, size_t i) {
    return i < args.size() ? &args[i] : nullptr;
}

inline std::string argString(const BuiltinArgs& args, size_t i, std::string fallback = {}) {
    return i < args.size() ? args[i].asString() : std::move(fallback);
}

inline int32_t argInt(const BuiltinArgs& args, size_t i, int32_t fallback = 0) {
    return i < args.size() ? args[i].asInt() : fallback;
}

inline int64_t argInt64(const BuiltinArgs& args, size_t i, int64_t fallback = 0) {
    return i < args.size() ? args[i].asInt64() : fallback;
}

inline double argReal(const BuiltinArgs& args, size_t i, double fallback = 0.0) {
    return i < args.size() ? args[i].asReal() : fallback;
}

// Last-error codes that built-ins set on failure; success never resets them.
namespace BuiltinError {
inline constexpr int32_t kDictionaryOperation = 1;
inline constexpr int32_t kMissingArgument = 8;
inline constexpr int32_t kWrongArgumentKind = 9;
inline constexpr int32_t kUnsupportedCharset = 12;
inline constexpr int32_t kJsonWriteIncomplete = 13;
inline constexpr int32_t kOddPairCount = 20;
inline constexpr int32_t kJsonFileRefused = 25;
inline constexpr int32_t kInvalidJson = 26;
inline constexpr int32_t kNotJsonWritable = 27;
inline constexpr int32_t kFunctionDepthExceeded = 97;
}  // namespace BuiltinError

void setLastError(VM& vm, int32_t code);

// One diagnostic line on standard error, begun by the caller's bracketed tag,
// ended by a newline and flushed. Standard output is never used: it carries
// the command protocol.
void builtinTrace(std::string_view line);

// A process-wide count of the calls of one built-in that got past its
// argument checks, shared by every interpreter and never reset. `next`
// counts one call and tells whether that call is to be traced: each of the
// first `firstCount` calls, then every tenth.
class TraceCounter {
public:
    explicit constexpr TraceCounter(int64_t firstCount) : firstCount_(firstCount) {}

    // The number of this call and whether to trace it.
    struct Tick {
        int64_t number;
        bool traced;
    };
    Tick next();

private:
    int64_t firstCount_;
    int64_t count_ = 0;
};
