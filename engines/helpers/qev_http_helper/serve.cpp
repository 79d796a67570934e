/*
 * Answers one HTTP request on a connection with a file from the served folder. receiveHead gathers
 * bytes until the blank line that ends the head, under one overall deadline, and polls in slices
 * so that a stop request is noticed while it waits. checkRequest then validates the head,
 * decodePath and openFile turn the target into a descriptor below the folder, and readWhole loads
 * the file under a size limit. Each step that fails answers with its own status through
 * replyEmpty, and no later step runs.
 */
#include "qev_http_helper/serve.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <string>

#include "base/unique_fd.h"
#include "qev_http_helper/http_limits.h"
#include "qev_http_helper/http_request.h"
#include "qev_http_helper/http_status.h"
#include "qev_http_helper/reply.h"
#include "qev_http_helper/request_path.h"
#include "qev_http_helper/stop_flag.h"

namespace tavra::qev {

namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";
constexpr std::string_view kIndexFile = "index.html";

// Makes a blocking send that stalls return with an error instead of holding up the
// single-connection loop; duration_cast truncates, so a limit of 2.5 s becomes 2 s.
void setSendTimeout(int connection) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(kSendStallLimit);
    timeval timeout{static_cast<time_t>(seconds.count()), 0};
    setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

// The received bytes up to and past the end of the head, or the status to
// answer with (431) or nothing when the connection ends without an answer.
struct Received {
    std::string bytes;
    int status = 0;
    bool complete = false;
};

// Keeps any bytes read past the end of the head. A read that brings the total over kHeaderLimit
// yields 431 even when that read also completed the head, because the size is checked before the
// loop looks for the end again.
Received receiveHead(int connection) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + kRequestDeadline;
    Received received;
    std::size_t searchFrom = 0;
    // For example, with 10 bytes buffered and the last three being "\r\n\r", the next search
    // starts at 7, so an end split across two reads is still found.
    while (received.bytes.find(kHeadEnd, searchFrom) == std::string::npos) {
        // The end of the head may begin in the bytes of an earlier read, but
        // no earlier than its last three.
        searchFrom = received.bytes.size() - std::min(received.bytes.size(), kHeadEnd.size() - 1);
        if (stopRequested() || Clock::now() > deadline) return received;
        pollfd entry{connection, POLLIN, 0};
        const int ready = ::poll(&entry, 1, kPollSliceMilliseconds);
        // An interrupted poll counts as "nothing ready", so the loop checks the stop flag again at
        // once.
        if (ready < 0 && errno != EINTR) return received;
        if (ready <= 0) continue;
        char chunk[kReceiveChunk];
        const ssize_t count = ::recv(connection, chunk, sizeof chunk, 0);
        // Zero means the peer closed and negative means an error; in both cases `complete` stays
        // false and no answer is sent.
        if (count <= 0) return received;
        received.bytes.append(chunk, static_cast<std::size_t>(count));
        if (received.bytes.size() > kHeaderLimit) {
            received.status = kHeaderTooLarge;
            return received;
        }
    }
    received.complete = true;
    return received;
}

// The whole file, or the status to answer with when it cannot be read
// within the size limit.
struct FileContent {
    std::string bytes;
    int status = kOk;
};

// Anything that is not a regular file, such as a folder named without a trailing slash, is
// answered as not found. The size is checked once against fstat and again while reading, so the
// limit holds even if the file yields more bytes than fstat reported.
FileContent readWhole(int file) {
    FileContent content;
    struct stat status {};
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) return {{}, kNotFound};
    if (static_cast<unsigned long long>(status.st_size) > kFileLimit) return {{}, kContentTooLarge};
    content.bytes.reserve(static_cast<std::size_t>(status.st_size));
    char chunk[kFileChunk];
    while (true) {
        const ssize_t count = ::read(file, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return {{}, kReadError};
        if (count == 0) return content;
        content.bytes.append(chunk, static_cast<std::size_t>(count));
        if (content.bytes.size() > kFileLimit) return {{}, kContentTooLarge};
    }
}

}  // namespace

// The 431 status is checked before `complete` because it comes back with `complete` false. A
// target such as "/docs/" is served as "/docs/index.html", and mime sees that name. The UniqueFd
// closes the file on every return.
void serve(int connection, int folder, int port, StopWatch& watch) {
    setSendTimeout(connection);
    const Received received = receiveHead(connection);
    if (received.status != 0) return replyEmpty(connection, received.status, watch);
    if (!received.complete) return;

    const RequestHead head = checkRequest(received.bytes, port);
    if (head.status != 0) return replyEmpty(connection, head.status, watch);
    std::string path;
    if (!decodePath(head.target, path)) return replyEmpty(connection, kBadRequest, watch);
    if (path.ends_with('/')) path += kIndexFile;

    const base::UniqueFd file(openFile(folder, path));
    if (!file.valid()) return replyEmpty(connection, kNotFound, watch);
    const FileContent content = readWhole(file.get());
    if (content.status != kOk) return replyEmpty(connection, content.status, watch);
    reply(connection, kOk, content.bytes, head.headOnly, mime(path), watch);
}

}  // namespace tavra::qev
