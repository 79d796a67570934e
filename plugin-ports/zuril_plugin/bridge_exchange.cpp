/*
 * Runs one query to the bridge on the loopback address: a non-blocking socket is opened,
 * connected, sent the fixed query and read until a single LF-terminated line arrives, which is
 * parsed as a JSON object. One deadline is computed before the socket opens and shared by the
 * connect, send and receive steps. Every failure, including the deadline passing, throws
 * BridgeFailure with the unavailable code, and the socket is closed by its UniqueFd on return or
 * throw.
 */
#include "zuril_plugin/bridge_exchange.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <string>

#include "base/bounded_json.h"
#include "base/unique_fd.h"
#include "zuril_plugin/response.h"

namespace tavra::zuril {

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void unavailable() {
    throw BridgeFailure(kBridgeUnavailable);
}

// Waits until the socket shows `readiness` or the deadline passes. A wait
// interrupted by a signal starts again with the time then left.
void waitFor(int fd, short readiness, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // duration_cast truncates, so under one millisecond left counts as expired; poll is never
        // given a zero timeout.
        if (left < std::chrono::milliseconds(1)) unavailable();
        pollfd watch{fd, readiness, 0};
        const int ready = ::poll(&watch, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        // Zero means the time ran out; an event other than the one asked for, such as an error or
        // hang-up alone, is also a failure.
        if (ready <= 0 || (watch.revents & readiness) == 0) unavailable();
        return;
    }
}

base::UniqueFd openSocket() {
    // Non-blocking so that connect, send and recv return at once and only poll waits, bounded by
    // the deadline.
    base::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.valid()) unavailable();
    return socket;
}

void connectTo(int fd, int port, Clock::time_point deadline) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return;
    // An interrupted connect goes on by itself, like one in progress.
    if (errno != EINPROGRESS && errno != EINTR) unavailable();
    waitFor(fd, POLLOUT, deadline);
    // SO_ERROR holds the outcome of the connect that completed in the background; a nonzero value
    // is a refused or failed connection.
    int pending = 0;
    socklen_t size = sizeof pending;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &size) != 0 || pending != 0) unavailable();
}

void sendQuery(int fd, Clock::time_point deadline) {
    std::string_view rest = kBridgeQuery;
    while (!rest.empty()) {
        waitFor(fd, POLLOUT, deadline);
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE; a partial send
        // leaves the rest for the next round.
        const ssize_t sent = ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (sent <= 0) unavailable();
        rest.remove_prefix(static_cast<std::size_t>(sent));
    }
}

std::string receiveLine(int fd, Clock::time_point deadline) {
    std::string reply;
    char chunk[kReplyReadBytes];
    for (;;) {
        waitFor(fd, POLLIN, deadline);
        const ssize_t received = ::recv(fd, chunk, sizeof chunk, 0);
        if (received < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (received <= 0) unavailable();
        // Only the newly appended bytes are searched for the LF.
        const std::size_t searchFrom = reply.size();
        reply.append(chunk, static_cast<std::size_t>(received));
        // The limit is checked before the search, so a line of up to kMaxReplyBytes bytes, LF
        // included, is accepted.
        if (reply.size() > kMaxReplyBytes) unavailable();
        const std::size_t lineEnd = reply.find('\n', searchFrom);
        if (lineEnd == std::string::npos) continue;
        // Anything after the LF means the bridge sent more than one line.
        if (lineEnd + 1 != reply.size()) unavailable();
        // Drops only the LF; a CR before it stays in the text handed to the parser.
        reply.pop_back();
        return reply;
    }
}

}  // namespace

nlohmann::json exchangeWithBridge(int port) {
    const Clock::time_point deadline = Clock::now() + kBridgeTimeLimit;
    const base::UniqueFd socket = openSocket();
    connectTo(socket.get(), port, deadline);
    sendQuery(socket.get(), deadline);
    return parseBridgeReply(receiveLine(socket.get(), deadline));
}

nlohmann::json parseBridgeReply(std::string_view line) {
    nlohmann::json reply = base::parseBoundedJsonOrDiscarded(line, {.discardTooDeep = true});
    // Any parsed value that is not an object, such as an array or a number, is refused.
    if (!reply.is_object()) unavailable();
    return reply;
}

}  // namespace tavra::zuril
