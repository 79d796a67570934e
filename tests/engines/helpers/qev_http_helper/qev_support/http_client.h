// Clients for the helper's tests: raw loopback sockets and the curl program.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <string_view>
#include <vector>

#include "base/unique_fd.h"

namespace tavra::testing::qev {

// The address 127.0.0.1 at the port.
sockaddr_in loopbackAddress(int port);

// A connection to 127.0.0.1 at the port.
base::UniqueFd connectTo(int port, int receiveBuffer = 0);

void sendBytes(int connection, std::string_view bytes);

// Everything received until the peer closes (or a generous time passes).
std::string receiveAll(int connection);

// Whether the connection has something to read, or was closed, within the
// time.
bool readableWithin(int connection, int milliseconds);

// Takes what arrives on a connection a little at a time on a thread of its
// own, like a peer on a slow line, until the peer closes or it is stopped.
class SlowReader {
public:
    SlowReader(int connection, std::chrono::milliseconds pause);
    ~SlowReader();
    SlowReader(const SlowReader&) = delete;
    SlowReader& operator=(const SlowReader&) = delete;

    // Waits until the first bytes have come.
    void awaitFirstBytes() const;
    // Waits until the peer has closed (or a generous time passed).
    void awaitEnd();
    // Stops taking bytes; what has come so far.
    std::string stop();

private:
    int connection_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> ended_{false};
    std::atomic<std::size_t> count_{0};
    std::string received_;
    std::thread thread_;
};

// Sends one request and returns the whole answer.
std::string roundTrip(int port, std::string_view request);

// The first line of an answer, without its CR LF.
std::string statusLine(const std::string& answer);
// The value of one header line of an answer, or an empty text.
std::string headerValue(const std::string& answer, std::string_view name);
// What follows the blank line of an answer.
std::string body(const std::string& answer);

// A request with the given request line and header lines.
std::string request(std::string_view requestLine, const std::vector<std::string>& headers);

// Runs curl with the arguments (after -s) and returns what it wrote on
// standard output with its exit status.
struct CurlResult {
    int status = -1;
    std::string output;
};
CurlResult curl(const std::vector<std::string>& arguments);

}  // namespace tavra::testing::qev
