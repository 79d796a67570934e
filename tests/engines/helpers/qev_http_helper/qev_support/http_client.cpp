#include "qev_support/http_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <stdexcept>

extern char** environ;

namespace tavra::testing::qev {

namespace {

// Generous: only a failing test waits this long.
constexpr int kPatienceMilliseconds = 20000;

}  // namespace

sockaddr_in loopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A positive receiveBuffer sets SO_RCVBUF before connect; 0 keeps the system default.
base::UniqueFd connectTo(int port, int receiveBuffer) {
    base::UniqueFd connection(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (receiveBuffer > 0)
        setsockopt(connection.get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    const sockaddr_in address = loopbackAddress(port);
    if (connect(connection.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("connect failed");
    return connection;
}

// send may take only part of the bytes, so the rest is sent in a loop; MSG_NOSIGNAL turns a closed
// peer into an exception instead of a SIGPIPE that would end the test process.
void sendBytes(int connection, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) throw std::runtime_error("send failed");
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

// poll reports end of file as readable too, so a closed connection counts and the next recv
// returns 0.
bool readableWithin(int connection, int milliseconds) {
    pollfd entry{connection, POLLIN, 0};
    return ::poll(&entry, 1, milliseconds) > 0;
}

// Stops on end of file, an error, or twenty silent seconds; the patience is per wait, not for the
// whole answer.
std::string receiveAll(int connection) {
    std::string all;
    char buffer[65536];
    while (readableWithin(connection, kPatienceMilliseconds)) {
        const ssize_t count = recv(connection, buffer, sizeof buffer, 0);
        if (count <= 0) break;
        all.append(buffer, static_cast<std::size_t>(count));
    }
    return all;
}

// The thread starts in the initializer; thread_ is the last member, so the members it uses are
// built first. MSG_DONTWAIT keeps recv from blocking, so stopping_ is seen each turn, and EAGAIN
// or EINTR just mean trying after the pause. Only the thread writes received_, and count_ mirrors
// its size for awaitFirstBytes.
SlowReader::SlowReader(int connection, std::chrono::milliseconds pause)
    : connection_(connection), thread_([this, pause] {
          char buffer[4096];
          while (!stopping_) {
              const ssize_t count = recv(connection_, buffer, sizeof buffer, MSG_DONTWAIT);
              if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) break;
              if (count > 0) {
                  received_.append(buffer, static_cast<std::size_t>(count));
                  count_ = received_.size();
              }
              std::this_thread::sleep_for(pause);
          }
          ended_ = true;
      }) {}

// Joining here keeps the thread from outliving received_.
SlowReader::~SlowReader() {
    stop();
}

// Also returns when the reader ended without bytes or the patience ran out, so a return does not
// prove bytes came.
void SlowReader::awaitFirstBytes() const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMilliseconds);
    while (count_ == 0 && !ended_ && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void SlowReader::awaitEnd() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMilliseconds);
    while (!ended_ && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The join makes the thread's writes to received_ visible before it is copied; a second call joins
// nothing and returns the same text.
std::string SlowReader::stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    return received_;
}

std::string roundTrip(int port, std::string_view request) {
    const base::UniqueFd connection = connectTo(port);
    sendBytes(connection.get(), request);
    return receiveAll(connection.get());
}

// With no CR LF, find gives npos and the whole answer comes back.
std::string statusLine(const std::string& answer) {
    return answer.substr(0, answer.find("\r\n"));
}

// The name must match in case with one space after the colon, and the leading CR LF keeps it off
// the status line and name suffixes; a match in the body is ignored. For "HTTP/1.1 200
// OK\r\nContent-Length: 4\r\n\r\nbody", Content-Length gives "4".
std::string headerValue(const std::string& answer, std::string_view name) {
    const std::string prefix = "\r\n" + std::string(name) + ": ";
    const std::size_t at = answer.find(prefix);
    if (at == std::string::npos || at > answer.find("\r\n\r\n")) return {};
    const std::size_t start = at + prefix.size();
    return answer.substr(start, answer.find("\r\n", start) - start);
}

std::string body(const std::string& answer) {
    const std::size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

// request("GET / HTTP/1.1", {"Host: localhost:8000"}) gives "GET / HTTP/1.1\r\nHost:
// localhost:8000\r\n\r\n".
std::string request(std::string_view requestLine, const std::vector<std::string>& headers) {
    std::string text(requestLine);
    text += "\r\n";
    for (const std::string& header : headers) text += header + "\r\n";
    return text + "\r\n";
}

// posix_spawnp finds curl on PATH and --max-time 20 bounds its run. The write end is closed right
// after spawning so the read loop sees end of file once curl exits; status is -1 when a signal
// ended curl.
CurlResult curl(const std::vector<std::string>& arguments) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    const base::UniqueFd readEnd(ends[0]);
    base::UniqueFd writeEnd(ends[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 1);
    std::vector<std::string> words{"curl", "-s", "--max-time", "20"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "curl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    writeEnd.reset();
    if (spawned != 0) throw std::runtime_error("curl not started");
    CurlResult result;
    char buffer[65536];
    ssize_t count;
    while ((count = read(readEnd.get(), buffer, sizeof buffer)) != 0) {
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) break;
        result.output.append(buffer, static_cast<std::size_t>(count));
    }
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

}  // namespace tavra::testing::qev
