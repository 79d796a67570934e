#include "base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <utility>

#include "base/write_all.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNameAttempts = 16;
// Tries at a fixed temporary name: one more after something reappeared there
// between its removal and the exclusive create.
constexpr int kFixedNameAttempts = 2;

// Distinct names within the process; the process id keeps them distinct
// between processes.
std::atomic<uint64_t> temporaryCounter{0};

std::string temporaryNameFor(const fs::path& target) {
    const uint64_t n = temporaryCounter.fetch_add(1);
    return (target.parent_path() / ("." + target.filename().string() + ".tmp-" +
                                    std::to_string(getpid()) + "-" + std::to_string(n)))
        .string();
}

// A new file at `path`. What stands there is removed first; the create is
// exclusive and does not follow a link, so a link or another file put there
// in between fails the try instead of being opened, and the next try
// removes it again. A folder at the path stays and fails every try.
tavra::base::UniqueFd createFresh(const std::string& path) {
    for (int attempt = 0; attempt < kFixedNameAttempts; ++attempt) {
        unlink(path.c_str());
        tavra::base::UniqueFd fd(
            open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd.valid() || errno != EEXIST) return fd;
    }
    return {};
}

// Makes the rename itself durable. A folder that cannot be opened or synced
// does not undo a rename that already happened, so this is best effort.
void syncFolderOf(const fs::path& target) {
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    const tavra::base::UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) fsync(fd.get());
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
        tavra::base::UniqueFd fd(
            open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd.valid()) {
            if (errno == EEXIST) continue;
            return std::nullopt;
        }
        return adopt(target, std::move(temporary), std::move(fd));
    }
    return std::nullopt;
}

std::optional<AtomicFileWriter> AtomicFileWriter::createAt(const std::string& target,
                                                           const std::string& temporary) {
    for (const std::string* name : {&target, &temporary})
        if (name->empty() || name->find('\0') != std::string::npos) return std::nullopt;
    if (!fs::path(target).has_filename() || temporary == target) return std::nullopt;
    tavra::base::UniqueFd fd = createFresh(temporary);
    if (!fd.valid()) return std::nullopt;
    return adopt(target, temporary, std::move(fd));
}

std::optional<AtomicFileWriter> AtomicFileWriter::adopt(const std::string& target,
                                                        std::string temporary,
                                                        tavra::base::UniqueFd fd) {
    AtomicFileWriter writer(target, std::move(temporary), std::move(fd));
    struct stat existing {};
    if (stat(target.c_str(), &existing) == 0 &&
        fchmod(writer.fd_.get(), existing.st_mode & 07777) != 0)
        return std::nullopt;
    return writer;
}

// The moved-from writer counts as committed, so that it leaves the temporary
// file, now the new owner's, alone.
AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      fd_(std::move(other.fd_)),
      failed_(other.failed_),
      committed_(std::exchange(other.committed_, true)) {}

AtomicFileWriter::~AtomicFileWriter() {
    if (!committed_) discard();
}

void AtomicFileWriter::discard() {
    fd_.reset();
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
}

bool AtomicFileWriter::write(std::string_view bytes) {
    if (!failed_ && !tavra::base::writeAll(fd_.get(), bytes)) failed_ = true;
    return !failed_;
}

bool AtomicFileWriter::commit() {
    if (committed_ || !fd_.valid()) return false;
    bool ok = !failed_ && fsync(fd_.get()) == 0;
    // The close's own result counts (a delayed write error shows there), so
    // the descriptor is taken from its owner and closed here.
    ok = close(fd_.release()) == 0 && ok;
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
