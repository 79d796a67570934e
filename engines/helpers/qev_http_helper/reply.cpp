// Sending never blocks for longer than the time to the next look at what
// stops the run, so that a stop asked for while a slow peer drains an answer
// (a signal, the parent's end, shutdown.signal) ends the answer within that
// look interval instead of waiting out the stall limit again and again.
#include "qev_http_helper/reply.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>

#include "qev_http_helper/http_limits.h"
#include "qev_http_helper/http_status.h"

namespace tavra::qev {

namespace {

constexpr std::string_view kPlainText = "text/plain; charset=utf-8";

}  // namespace

std::string replyHeader(int status, std::size_t bodyLength, std::string_view contentType) {
    std::string header = "HTTP/1.1 " + std::to_string(status) + " ";
    header += reasonPhrase(status);
    header += "\r\nConnection: close\r\nContent-Type: ";
    header += contentType;
    header += "\r\nContent-Length: " + std::to_string(bodyLength);
    header += "\r\nX-Content-Type-Options: nosniff\r\nCache-Control: no-store\r\n\r\n";
    return header;
}

bool sendAll(int connection, std::string_view bytes, StopWatch& watch) {
    using Clock = std::chrono::steady_clock;
    auto lastProgress = Clock::now();
    while (!bytes.empty()) {
        if (watch.stopDue()) return false;
        const ssize_t sent = ::send(connection, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
            lastProgress = Clock::now();
            continue;
        }
        if (sent == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) return false;
        if (Clock::now() - lastProgress >= kSendStallLimit) return false;
        // Writability is reported only once a good part of the send buffer
        // is free, so the wait is a pause before the next try, not a promise.
        const auto wait = static_cast<int>(watch.untilNextLook().count());
        pollfd entry{connection, POLLOUT, 0};
        if (::poll(&entry, 1, wait) < 0 && errno != EINTR) return false;
    }
    return true;
}

void reply(int connection, int status, std::string_view body, bool headOnly,
           std::string_view contentType, StopWatch& watch) {
    if (!sendAll(connection, replyHeader(status, body.size(), contentType), watch)) return;
    if (!headOnly) sendAll(connection, body, watch);
}

void replyEmpty(int connection, int status, StopWatch& watch) {
    reply(connection, status, {}, false, kPlainText, watch);
}

}  // namespace tavra::qev
