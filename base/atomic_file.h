// Replacing a whole file so that readers see either the old content or the
// new one, never a part: the bytes go to a temporary sibling, which is
// flushed to the disk and renamed over the target only when every write and
// the close succeeded. A crash or a full disk leaves the old file whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/unique_fd.h"

class AtomicFileWriter {
public:
    // Opens a new temporary file beside `target`, taking the target's
    // permission bits when it exists. Nothing when the folder does not take
    // a new file, or when the target exists but may not be written (a
    // read-only file stays read-only, as it would for a plain open).
    static std::optional<AtomicFileWriter> create(const std::string& target);

    // Like create, but the temporary file has the fixed name `temporary`.
    // Whatever stands at that name (a file an interrupted write left behind,
    // or a link or other non-regular file someone planted there) is removed,
    // never followed or written through, and a new file is made in its
    // place. Only the temporary file must open: the rename replaces the
    // target whatever the target's own permission bits are.
    static std::optional<AtomicFileWriter> createAt(const std::string& target,
                                                    const std::string& temporary);

    AtomicFileWriter(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter& operator=(AtomicFileWriter&&) = delete;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    // Removes the temporary file unless it was committed.
    ~AtomicFileWriter();

    // Appends bytes; false once any write has failed (later calls keep failing).
    bool write(std::string_view bytes);

    // Flushes and closes the temporary file and renames it over the target.
    // False, with the target untouched and the temporary removed, when any
    // write, the flush, the close or the rename failed.
    bool commit();

private:
    AtomicFileWriter(std::string target, std::string temporary, tavra::base::UniqueFd fd)
        : target_(std::move(target)), temporary_(std::move(temporary)), fd_(std::move(fd)) {}

    // Takes over `fd`, gives it the target's permission bits when the target
    // exists; nothing when that fails (the temporary is then removed).
    static std::optional<AtomicFileWriter> adopt(const std::string& target,
                                                 std::string temporary, tavra::base::UniqueFd fd);

    void discard();

    std::string target_;
    std::string temporary_;
    tavra::base::UniqueFd fd_;
    bool failed_ = false;
    bool committed_ = false;
};

// The whole file in one step: create, write, commit.
bool writeFileAtomically(const std::string& target, std::string_view bytes);
