/*
 * Finds the bridge's TCP port: the environment variable, when present, is parsed as a base-10
 * number; otherwise zuril-bridge.json in the resources folder is read up to a size limit and
 * parsed as JSON. Every unusable value throws BridgeFailure with the invalid port code.
 */
#include "zuril_plugin/bridge_port.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "base/bounded_json.h"
#include "zuril_plugin/resource_files.h"
#include "zuril_plugin/response.h"

namespace tavra::zuril {

namespace {

constexpr long kFirstPort = 1;
constexpr long kLastPort = 65535;
constexpr std::size_t kMaxSettingsBytes = 4096;

[[noreturn]] void invalidPort() {
    throw BridgeFailure(kBridgeInvalidPort);
}

}  // namespace

int portFromVariable(const char* value) {
    char* end = nullptr;
    // Cleared first so that ERANGE can only come from this strtol call.
    errno = 0;
    const long port = std::strtol(value, &end, 10);
    // "8080" and " +80" pass; "" fails on end == value, "80x" on the trailing byte, "70000" and
    // "0" on the range.
    if (end == value || *end != '\0' || errno == ERANGE || port < kFirstPort || port > kLastPort) {
        invalidPort();
    }
    return static_cast<int>(port);
}

int portFromSettings(std::string_view bytes) {
    const nlohmann::json settings =
        base::parseBoundedJsonOrDiscarded(bytes, {.discardTooDeep = true});
    if (!settings.is_object()) invalidPort();
    const auto port = settings.find("port");
    // JSON booleans are a kind of their own here, never a number.
    if (port == settings.end() || !port->is_number()) invalidPort();
    const double number = port->get<double>();
    // The negated comparison also rejects NaN; 80.5 fails the floor test while 80.0 passes as 80.
    if (!(number >= kFirstPort && number <= kLastPort) || std::floor(number) != number) invalidPort();
    return static_cast<int>(number);
}

int bridgePort(const std::optional<std::filesystem::path>& resources) {
    if (const char* value = std::getenv(kBridgePortVariable); value != nullptr) {
        return portFromVariable(value);
    }
    if (!resources) throw BridgeFailure(kBridgeNotConfigured);
    const SmallFile file = readSmallFile(*resources / kBridgeSettingsFile, kMaxSettingsBytes);
    switch (file.status) {
        case SmallFile::Status::kUnreadable:
            throw BridgeFailure(kBridgeNotConfigured);
        // A file over kMaxSettingsBytes counts as an unusable value rather than an absent one.
        case SmallFile::Status::kTooLong:
            invalidPort();
        case SmallFile::Status::kRead:
            break;
    }
    return portFromSettings(file.bytes);
}

}  // namespace tavra::zuril
