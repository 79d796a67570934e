// Built-ins that read the clock and the environment: GETTIME, GETTICKCOUNT,
// GETSECCOUNT and GETENV. None of them sets a last-error number.
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "builtins/builtin_args.h"
#include "builtins/builtin_table.h"
#include "builtins/registry.h"

namespace {

int64_t sinceEpoch(auto unit) {
    using namespace std::chrono;
    return duration_cast<decltype(unit)>(system_clock::now().time_since_epoch()).count();
}

// Year, month (1-12), day, weekday (0 = Sunday), hour, minute, second, day
// of the year (0 = 1 January) and the daylight-saving flag, in local time;
// -1 when the platform cannot convert the time.
Value getTime(const BuiltinArgs& args) {
    const std::time_t when = hasArg(args, 0)
                                 ? static_cast<std::time_t>(args[0].asInt())
                                 : static_cast<std::time_t>(sinceEpoch(std::chrono::seconds{}));
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) return Value(int32_t{-1});
    Value::Array fields;
    for (const int n :
         {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday, local.tm_hour,
          local.tm_min, local.tm_sec, local.tm_yday, local.tm_isdst > 0 ? 1 : 0})
        fields.emplace_back(int32_t{n});
    return Value(std::move(fields));
}

Value getTickCount(const BuiltinArgs& args) {
    if (argInt(args, 0) != 0) return Value(int64_t{0});
    return Value(sinceEpoch(std::chrono::milliseconds{}));
}

Value getSecCount(const BuiltinArgs&) {
    // Cut to 32 bits as the callers have always received it.
    return Value(static_cast<int32_t>(sinceEpoch(std::chrono::seconds{})));
}

Value getEnv(const BuiltinArgs& args) {
    if (!hasArg(args, 0)) return Value(std::string());
    const char* value = std::getenv(args[0].asString().c_str());
    return Value(std::string(value != nullptr ? value : ""));
}

}  // namespace

void registerClockBuiltins(VM& vm) {
    registerPlainBuiltins(vm, {
                                  {"GETTIME", getTime},
                                  {"GETTICKCOUNT", getTickCount},
                                  {"GETSECCOUNT", getSecCount},
                                  {"GETENV", getEnv},
                              });
}
