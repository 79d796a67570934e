/*
 * Reads single members of a JSON reply for the built-ins. A shared lookup treats a reply that is
 * not an object like one without the member. Each reader turns an absent member into its default
 * and a present one into a C++ value or an exception.
 */
#include "builtins/host_reply.h"

#include <cmath>
#include <stdexcept>
#include <string>

using nlohmann::json;

namespace {

// The pointer points into `reply`, so it is only valid while the reply lives unchanged.
const json* member(const json& reply, const char* key) {
    if (!reply.is_object()) return nullptr;
    const auto it = reply.find(key);
    return it == reply.end() ? nullptr : &*it;
}

}  // namespace

bool replyFlag(const json& reply, const char* key) {
    const json* value = member(reply, key);
    // get<bool> throws json::type_error for any member that is not a boolean, a number included.
    return value ? value->get<bool>() : false;
}

int32_t replyInteger(const json& reply, const char* key, int32_t fallback) {
    const json* value = member(reply, key);
    if (!value) return fallback;
    // This is tested before the signed case because is_number_integer also holds for unsigned
    // numbers, and values above INT64_MAX need uint64_t. For example, 4294967297 becomes 1.
    if (value->is_number_unsigned()) return static_cast<int32_t>(value->get<uint64_t>());
    if (value->is_number_integer()) return static_cast<int32_t>(value->get<int64_t>());
    if (value->is_number_float()) {
        const double d = value->get<double>();
        // The bounds lie just outside the 32-bit range, so -2147483648.9 truncates to INT32_MIN
        // and 2147483647.9 to INT32_MAX. Anything beyond cannot be converted and throws.
        if (!std::isfinite(d) || d <= -2147483649.0 || d >= 2147483648.0)
            throw std::out_of_range("host reply number out of range");
        return static_cast<int32_t>(d);
    }
    // A boolean is no number here, although the JSON library would convert it.
    throw json::type_error::create(
        302, std::string("type must be number, but is ") + value->type_name(), nullptr);
}
