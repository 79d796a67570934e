/*
 * Turns a request target into an open file beneath the served folder. decodePath strips the query
 * and percent-decodes once. openFile walks the decoded path one component at a time from a copy of
 * the folder descriptor. mime picks the content type from the final name's extension.
 */
#include "qev_http_helper/request_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <string>

#include "base/ascii_case.h"
#include "base/hex_digit.h"
#include "base/unique_fd.h"

namespace tavra::qev {

namespace {

// The check runs after decoding, so control bytes, DEL and backslash are refused whether sent raw
// or percent-encoded.
bool refusedByte(unsigned char byte) {
    return byte < 0x20 || byte == '\\' || byte == 0x7f;
}

const std::map<std::string, std::string_view, std::less<>>& types() {
    static const std::map<std::string, std::string_view, std::less<>> table = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json; charset=utf-8"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".svg", "image/svg+xml"},
        {".txt", "text/plain; charset=utf-8"},
    };
    return table;
}

constexpr std::string_view kUnknownType = "application/octet-stream";

}  // namespace

bool decodePath(std::string_view target, std::string& out) {
    if (target.empty() || target.front() != '/') return false;
    target = target.substr(0, target.find('?'));
    out.clear();
    for (std::size_t at = 0; at < target.size(); ++at) {
        unsigned char byte = static_cast<unsigned char>(target[at]);
        if (byte == '%') {
            // A percent sign needs two bytes after it: in "/a%4" it sits at 2 with size 4, and 2 +
            // 2 >= 4 refuses it.
            if (at + 2 >= target.size()) return false;
            const int high = base::hexDigitValue(target[at + 1]);
            const int low = base::hexDigitValue(target[at + 2]);
            if (high < 0 || low < 0) return false;
            byte = static_cast<unsigned char>(high * 16 + low);
            // Decoding happens once: "%252E" yields the literal "%2E", while "%2E%2E" yields "..",
            // which openFile refuses.
            at += 2;
        }
        if (refusedByte(byte)) return false;
        out.push_back(static_cast<char>(byte));
    }
    return true;
}

int openFile(int folder, std::string_view path) {
    // Working on a duplicate leaves the caller's folder descriptor open and in place.
    base::UniqueFd current(fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!current.valid()) return -1;
    if (path.starts_with('/')) path.remove_prefix(1);
    if (path.empty()) return -1;
    while (true) {
        const std::size_t slash = path.find('/');
        const bool last = slash == std::string_view::npos;
        const std::string component(path.substr(0, slash));
        // Empty components (from "a//b" or a trailing slash), "." and ".." end the walk, so no
        // step climbs above the folder.
        if (component.empty() || component == "." || component == "..") return -1;
        // O_NOFOLLOW refuses a symbolic link at each step, and O_DIRECTORY requires every inner
        // component to be a folder. O_NONBLOCK keeps the open of a pipe from waiting for a writer.
        const int flags = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | (last ? 0 : O_DIRECTORY);
        current.reset(openat(current.get(), component.c_str(), flags));
        if (!current.valid()) return -1;
        if (last) return current.release();
        path.remove_prefix(slash + 1);
    }
}

std::string_view mime(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A name without a dot, or whose last dot is its first byte, gets the generic type.
    // "Page.HTML" is lowercased to ".html", and "a.tar.gz" is looked up as ".gz".
    if (dot == std::string_view::npos || dot == 0) return kUnknownType;
    const auto found = types().find(asciiLower(name.substr(dot)));
    return found == types().end() ? kUnknownType : found->second;
}

}  // namespace tavra::qev
