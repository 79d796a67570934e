/*
 * Runs the helper's start-up checks, and each one throws StartFailure with its exit status.
 * parentFromArgument parses the parent's id and matches it against the real parent,
 * openServedFolder opens the folder only when no link lies on its path, and listenOnLoopback binds
 * a listening socket to 127.0.0.1.
 */
#include "qev_http_helper/startup.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <system_error>

#include "qev_http_helper/http_limits.h"
#include "qev_http_helper/start_failure.h"

namespace tavra::qev {

namespace {

constexpr long kLowestParentId = 2;

}  // namespace

pid_t parentFromArgument(const char* text) {
    // errno is reset first so that ERANGE left over from an earlier call is not taken for an
    // overflow here.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // "12x" fails because `end` stops at 'x', and an empty text fails because `end` stays at
    // `text`.
    if (end == text || *end != '\0' || errno == ERANGE)
        throw StartFailure(kExitFailure, "parent id is no number");
    // A value beyond the range of a process id is refused rather than cut
    // down to one that might name some other process.
    if (value < kLowestParentId || value > INT_MAX || static_cast<pid_t>(value) != getppid())
        throw StartFailure(kExitFailure, "parent id is not the parent");
    return static_cast<pid_t>(value);
}

// weakly_canonical resolves links, while lexically_normal only folds "." and "..". For example,
// /srv/web with /srv linking to /data resolves to /data/web and normalizes to /srv/web, so the two
// differ and the folder is refused. O_NOFOLLOW still covers the last component at open time.
base::UniqueFd openServedFolder(const std::filesystem::path& folder) {
    std::error_code error;
    const auto resolved = std::filesystem::weakly_canonical(folder, error);
    if (error) throw StartFailure(kExitFailure, "served folder not resolved");
    const auto absolute = std::filesystem::absolute(folder, error);
    if (error) throw StartFailure(kExitFailure, "served folder not resolved");
    if (resolved != absolute.lexically_normal())
        throw StartFailure(kExitFailure, "served folder reached through a link");
    base::UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) throw StartFailure(kExitFailure, "served folder not opened");
    return fd;
}

base::UniqueFd listenOnLoopback(int port) {
    // Non-blocking, so that a connection that goes away between the wait
    // and the accept cannot hold up the loop.
    base::UniqueFd socketFd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socketFd.valid()) throw StartFailure(kExitNoSocket, "socket not created");
    const int reuse = 1;
    // Lets the port be bound again while connections from an earlier socket on it still linger; a
    // failure here is ignored.
    setsockopt(socketFd.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(socketFd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw StartFailure(kExitNoSocket, "socket not bound");
    if (listen(socketFd.get(), kListenBacklog) != 0)
        throw StartFailure(kExitNoSocket, "socket not listening");
    return socketFd;
}

}  // namespace tavra::qev
