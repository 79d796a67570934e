#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "base/line_buffer.h"
#include "common/deadline.h"
#include "common/engine_child.h"
#include "common/exchange_profile.h"

namespace tavra::plugins {

// Gives the answer to one host-operation line (an object with "host_op").
using HostOperationHandler = std::function<nlohmann::json(const nlohmann::json&)>;

// Waits until `fd` may be ready for `events` (POLLIN or POLLOUT), in slices of
// at most one second that never reach past the deadline. Returns when the
// descriptor may be ready or the slice ended; raises "helper timeout" when
// less than a millisecond is left, or the profile's poll error.
void waitFD(int fd, short events, const Deadline& deadline, const ExchangeProfile& profile);

// The JSON-line conversation with one engine child: one request line out, one
// reply line back under one deadline, with host-operation lines in between.
// Holds the bytes read from the child that do not yet form a line.
class LineExchange {
public:
    explicit LineExchange(const ExchangeProfile& profile) : profile_(profile) {}

    const ExchangeProfile& profile() const { return profile_; }

    // The compact JSON text of `value` and a newline. Raises the JSON
    // library's error for text that is not valid UTF-8 and the profile's
    // line error for a line over the limit. Writes nothing.
    std::string encode(const nlohmann::json& value) const;

    // Writes `line` (already encoded) to the child and returns its reply.
    // Host-operation lines are answered through `handler` when one is given;
    // without a handler the first line read is the reply. A line that is not
    // one JSON value, or nests deeper than base::kMaxJsonNesting, raises.
    nlohmann::json transact(const EngineChild& child, const std::string& line,
                            const Deadline& deadline, const HostOperationHandler* handler);

    // Writes every byte of `line` to `fd` before the deadline.
    void send(int fd, std::string_view line, const Deadline& deadline) const;

    // Takes the next line (without its newline) from the buffer, reading from
    // `fd` as needed.
    std::string takeLine(int fd, const Deadline& deadline);

    // Drops the bytes that were read and not yet taken.
    void clear() { lines_.clear(); }
    // The bytes that were read and not yet taken.
    std::string_view pending() const { return lines_.pending(); }

private:
    ExchangeProfile profile_;
    base::LineBuffer lines_;
};

}  // namespace tavra::plugins
