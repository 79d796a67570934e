#include "base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr int kNameAttempts = 16;

// Distinct names within the process; the process id keeps them distinct
// between processes.
std::atomic<uint64_t> temporaryCounter{0};

std::string temporaryNameFor(const fs::path& target) {
    const uint64_t n = temporaryCounter.fetch_add(1);
    return (target.parent_path() / ("." + target.filename().string() + ".tmp-" +
                                    std::to_string(getpid()) + "-" + std::to_string(n)))
        .string();
}

// Makes the rename itself durable. A folder that cannot be opened or synced
// does not undo a rename that already happened, so this is best effort.
void syncFolderOf(const fs::path& target) {
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

std::optional<AtomicFileWriter> AtomicFileWriter::create(const std::string& target) {
    if (target.empty() || target.find('\0') != std::string::npos) return std::nullopt;
    const fs::path targetPath(target);
    if (!targetPath.has_filename()) return std::nullopt;

    struct stat existing {};
    const bool exists = stat(target.c_str(), &existing) == 0;
    if (exists && (S_ISDIR(existing.st_mode) || access(target.c_str(), W_OK) != 0))
        return std::nullopt;

    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string temporary = temporaryNameFor(targetPath);
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return std::nullopt;
        }
        return adopt(target, std::move(temporary), fd);
    }
    return std::nullopt;
}

std::optional<AtomicFileWriter> AtomicFileWriter::createAt(const std::string& target,
                                                           const std::string& temporary) {
    for (const std::string* name : {&target, &temporary})
        if (name->empty() || name->find('\0') != std::string::npos) return std::nullopt;
    if (!fs::path(target).has_filename() || temporary == target) return std::nullopt;
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return std::nullopt;
    return adopt(target, temporary, fd);
}

std::optional<AtomicFileWriter> AtomicFileWriter::adopt(const std::string& target,
                                                        std::string temporary, int fd) {
    AtomicFileWriter writer(target, std::move(temporary), fd);
    struct stat existing {};
    if (stat(target.c_str(), &existing) == 0 && fchmod(fd, existing.st_mode & 07777) != 0)
        return std::nullopt;
    return writer;
}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      fd_(std::exchange(other.fd_, -1)),
      failed_(other.failed_),
      committed_(std::exchange(other.committed_, true)) {}

AtomicFileWriter::~AtomicFileWriter() {
    if (!committed_) discard();
}

void AtomicFileWriter::discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
}

bool AtomicFileWriter::write(std::string_view bytes) {
    while (!failed_ && !bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            failed_ = true;
        } else {
            bytes.remove_prefix(static_cast<size_t>(n));
        }
    }
    return !failed_;
}

bool AtomicFileWriter::commit() {
    if (committed_ || fd_ < 0) return false;
    bool ok = !failed_ && fsync(fd_) == 0;
    ok = close(fd_) == 0 && ok;
    fd_ = -1;
    ok = ok && rename(temporary_.c_str(), target_.c_str()) == 0;
    if (!ok) {
        discard();
        committed_ = true;
        return false;
    }
    committed_ = true;
    syncFolderOf(fs::path(target_));
    return true;
}

bool writeFileAtomically(const std::string& target, std::string_view bytes) {
    std::optional<AtomicFileWriter> writer = AtomicFileWriter::create(target);
    return writer && writer->write(bytes) && writer->commit();
}
