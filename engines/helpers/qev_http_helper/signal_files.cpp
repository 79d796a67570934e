/*
 * Checks whether a signal file is present, and keeps running.signal for the lifetime of a
 * RunningSignal.
 */
#include "qev_http_helper/signal_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "qev_http_helper/start_failure.h"

namespace tavra::qev {

namespace {

constexpr mode_t kRunningSignalMode = 0600;

}  // namespace

Presence presenceOf(const std::filesystem::path& path) {
    struct stat status {};
    // Any other lstat error, such as a denied search, yields unknown rather than absent.
    if (lstat(path.c_str(), &status) == 0) return Presence::present;
    return errno == ENOENT ? Presence::absent : Presence::unknown;
}

// O_EXCL with O_NOFOLLOW fails when anything is already at the path, a link included. The device
// and inode are recorded so that the destructor can tell this file apart from a replacement.
RunningSignal::RunningSignal(std::filesystem::path path)
    : path_(std::move(path)),
      fd_(open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
               kRunningSignalMode)) {
    if (!fd_.valid()) throw StartFailure(kExitRunningSignal, "running.signal not created");
    struct stat status {};
    if (fstat(fd_.get(), &status) != 0) {
        unlink(path_.c_str());
        throw StartFailure(kExitRunningSignal, "running.signal not created");
    }
    device_ = status.st_dev;
    inode_ = status.st_ino;
}

RunningSignal::~RunningSignal() {
    struct stat status {};
    // The file is removed only when the device and inode still match the ones taken at creation.
    if (lstat(path_.c_str(), &status) == 0 && status.st_dev == device_ && status.st_ino == inode_)
        unlink(path_.c_str());
}

}  // namespace tavra::qev
