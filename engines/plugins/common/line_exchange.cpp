/*
 * Carries the JSON-line conversation with an engine child over its non-blocking pipes. transact
 * writes the request with send, then reads lines with takeLine and parses each one. Host-operation
 * lines are answered through the handler and reading goes on until another kind of line arrives.
 * Every wait passes through waitFD, so the single deadline given to transact covers the request,
 * all host-operation rounds and the reply.
 */
#include "common/line_exchange.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <stdexcept>
#include <utility>

#include "base/bounded_json.h"
#include "common/exchange_errors.h"
#include "base/no_sigpipe_write.h"

namespace tavra::plugins {

namespace {

constexpr std::size_t kReadChunk = 4096;
constexpr std::chrono::milliseconds kSlice(1000);

bool retryable(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

}  // namespace

// The slice is the smaller of the time left and one second: 2500 ms left gives 1000 ms and 400 ms
// gives 400 ms. A slice that ends with nothing ready just returns, because the caller tries its
// I/O again and the next call recomputes the time left, raising once less than 1 ms remains.
void waitFD(int fd, short events, const Deadline& deadline, const ExchangeProfile& profile) {
    const std::chrono::milliseconds remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remaining());
    if (remaining < std::chrono::milliseconds(1)) throw std::runtime_error(errors::kHelperTimeout);
    const int slice = static_cast<int>(std::min(remaining, kSlice).count());
    pollfd entry{fd, events, 0};
    for (;;) {
        if (poll(&entry, 1, slice) >= 0) return;
        if (errno != EINTR) throw std::runtime_error(profile.pollFailed);
        if (!profile.repollWhenInterrupted) return;
    }
}

std::string LineExchange::encode(const nlohmann::json& value) const {
    std::string line = value.dump();
    line.push_back('\n');
    if (line.size() > profile_.lineLimit) throw std::runtime_error(profile_.lineTooLarge);
    return line;
}

void LineExchange::send(int fd, std::string_view line, const Deadline& deadline) const {
    std::size_t written = 0;
    while (written < line.size()) {
        waitFD(fd, POLLOUT, deadline, profile_);
        const ssize_t result =
            base::writeWithoutSigpipe(fd, line.data() + written, line.size() - written);
        // A zero or retryable result writes nothing, and the loop waits again.
        if (result > 0) {
            written += static_cast<std::size_t>(result);
        } else if (result < 0 && !retryable(errno)) {
            throw std::runtime_error(errors::kHelperWriteFailed);
        }
    }
}

std::string LineExchange::takeLine(int fd, const Deadline& deadline) {
    for (;;) {
        if (std::optional<std::string> line = lines_.takeLine()) return std::move(*line);
        waitFD(fd, POLLIN, deadline, profile_);
        char buffer[kReadChunk];
        const ssize_t result = read(fd, buffer, sizeof buffer);
        // Zero bytes means the child closed its output, so no reply can come any more.
        if (result == 0) throw std::runtime_error(errors::kHelperExited);
        if (result < 0) {
            if (!retryable(errno)) throw std::runtime_error(errors::kHelperReadFailed);
            continue;
        }
        lines_.append(std::string_view(buffer, static_cast<std::size_t>(result)));
        // Bounds what the child can make this object buffer.
        if (lines_.pending().size() > profile_.pendingLimit) {
            throw std::runtime_error(profile_.pendingTooLarge);
        }
    }
}

nlohmann::json LineExchange::transact(const EngineChild& child, const std::string& line,
                                      const Deadline& deadline,
                                      const HostOperationHandler* handler) {
    send(child.input(), line, deadline);
    std::size_t answered = 0;
    for (;;) {
        nlohmann::json value = base::parseBoundedJson(takeLine(child.output(), deadline));
        const bool hostOperation =
            handler != nullptr && value.is_object() && value.contains("host_op");
        if (!hostOperation) return value;
        send(child.input(), encode((*handler)(value)), deadline);
        ++answered;
        // With a limit of 3, the third host operation is still answered, and the exchange then
        // fails instead of reading on.
        if (answered >= profile_.hostOperationLimit) {
            throw std::runtime_error(errors::kHostCallbackLimit);
        }
    }
}

}  // namespace tavra::plugins
