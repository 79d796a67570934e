/*
 * Runs the StandInBridge test server. The constructor binds a listening socket to a free loopback
 * port and starts one thread, which accepts connections one at a time. For each connection the
 * thread reads the query up to its first LF or for at most one second, records it, and sends the
 * next queued answer; the queue, the records and the stop flag are shared under mutex_. The
 * destructor sets stopping_ and joins. Every wait is a poll of at most 20 ms, so the thread soon
 * notices the flag, except while it is still reading a query.
 */
#include "stand_in_bridge.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <stdexcept>

namespace tavra::testing {

namespace {

// How often the serving thread looks whether it should stop.
constexpr int kStopCheckMilliseconds = 20;
// How long a query may take to arrive before the connection is answered anyway.
constexpr auto kQueryWait = std::chrono::seconds(1);

// True only if input is ready within the timeout; a timeout and an error both give false.
bool readable(int fd, int milliseconds) {
    pollfd watch{fd, POLLIN, 0};
    return ::poll(&watch, 1, milliseconds) > 0;
}

}  // namespace

StandInBridge::StandInBridge() : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (!listener_.valid()) throw std::runtime_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0 in the zeroed address, so the system picks a free one, which getsockname
    // then reads back for port_.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_.get(), 8) != 0 ||
        ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("listen");
    }
    port_ = ntohs(address.sin_port);
    // The thread starts last, once the listener is listening and port_ is set.
    thread_ = std::thread([this] { serve(); });
}

StandInBridge::~StandInBridge() {
    {
        const std::lock_guard<std::mutex> guard(mutex_);
        stopping_ = true;
    }
    // Joining may wait up to the one-second query wait, because that loop does not look at
    // stopping_.
    thread_.join();
}

void StandInBridge::enqueue(BridgeAnswer answer) {
    const std::lock_guard<std::mutex> guard(mutex_);
    answers_.push_back(std::move(answer));
}

void StandInBridge::enqueueLine(const std::string& text) {
    enqueue({{text + "\n"}, {}, false});
}

std::vector<std::string> StandInBridge::queries() const {
    const std::lock_guard<std::mutex> guard(mutex_);
    return queries_;
}

void StandInBridge::serve() {
    for (;;) {
        {
            const std::lock_guard<std::mutex> guard(mutex_);
            if (stopping_) return;
        }
        if (!readable(listener_.get(), kStopCheckMilliseconds)) continue;
        base::UniqueFd connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (connection.valid()) answerConnection(std::move(connection));
    }
}

void StandInBridge::answerConnection(base::UniqueFd connection) {
    const int fd = connection.get();
    std::string query;
    const auto queryDeadline = std::chrono::steady_clock::now() + kQueryWait;
    // Stops at the first LF, at the deadline, or when the peer closes or fails; the query is
    // recorded whatever was read, even nothing.
    while (query.find('\n') == std::string::npos && std::chrono::steady_clock::now() < queryDeadline) {
        if (!readable(fd, kStopCheckMilliseconds)) continue;
        char buffer[4096];
        const ssize_t received = ::recv(fd, buffer, sizeof buffer, 0);
        if (received <= 0) break;
        query.append(buffer, static_cast<std::size_t>(received));
    }

    BridgeAnswer answer;
    {
        const std::lock_guard<std::mutex> guard(mutex_);
        queries_.push_back(query);
        // With nothing queued, returning destroys the UniqueFd, so the connection closes without a
        // reply.
        if (answers_.empty()) return;
        answer = std::move(answers_.front());
        answers_.pop_front();
    }
    for (std::size_t i = 0; i < answer.chunks.size(); ++i) {
        if (i > 0) std::this_thread::sleep_for(answer.pause);
        const std::string& chunk = answer.chunks[i];
        // The client may be gone already; that must not end the test program.
        if (::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0) return;
    }
    // A holding answer keeps the socket open, reading and discarding, until the client closes it
    // or the bridge stops.
    while (answer.hold) {
        {
            const std::lock_guard<std::mutex> guard(mutex_);
            if (stopping_) return;
        }
        if (!readable(fd, kStopCheckMilliseconds)) continue;
        char buffer[256];
        if (::recv(fd, buffer, sizeof buffer, 0) <= 0) return;
    }
}

}  // namespace tavra::testing
