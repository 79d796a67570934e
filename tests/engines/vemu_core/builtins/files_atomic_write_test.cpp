/*
 * Checks that writeFileAtomically and AtomicFileWriter replace a target only with its whole new
 * contents. Each test works in its own scratch folder from TestGhost. The tests show that the
 * target keeps its permission bits, that bad targets are refused, and that a failed or
 * never-committed write leaves the old file in place with no temporary file beside it.
 * FileSizeLimit makes writes fail while it is in scope, and entriesIn detects a leftover temporary
 * by counting folder entries.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/atomic_file.h"
#include "files_failing_writes.h"
#include "files_test_ghost.h"

namespace {

namespace fs = std::filesystem;

// Counts the entries directly in the folder, files and subfolders alike, without going into
// subfolders. The tests expect exactly 1, so a temporary file left next to the target shows up as
// a second entry.
size_t entriesIn(const fs::path& folder) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder))
        ++n;
    return n;
}

// Replaces one target three times: with plain text, with empty text, then with text that holds a
// NUL. That last string is built with an explicit length of 3, so the literal is not cut short at
// the NUL, and every byte must read back.
TEST(AtomicFile, CreatesAndReplacesWholeFiles) {
    TestGhost ghost;
    const std::string target = ghost.at("data.txt").string();
    EXPECT_TRUE(writeFileAtomically(target, "first"));
    EXPECT_EQ(ghost.read("data.txt"), "first");
    EXPECT_TRUE(writeFileAtomically(target, ""));
    EXPECT_EQ(ghost.read("data.txt"), "");
    EXPECT_TRUE(writeFileAtomically(target, std::string("a\0b", 3)));
    EXPECT_EQ(ghost.read("data.txt"), std::string("a\0b", 3));
    EXPECT_EQ(entriesIn(ghost.root()), 1u) << "no temporary file is left behind";
}

// Before the replace, the target is set to owner read-write-execute plus group read. Masking with
// fs::perms::all keeps only permission bits, so those two groups are all that is compared.
TEST(AtomicFile, KeepsThePermissionBitsOfTheReplacedFile) {
    TestGhost ghost;
    ghost.write("script.sh", "old");
    fs::permissions(ghost.at("script.sh"), fs::perms::owner_all | fs::perms::group_read);
    ASSERT_TRUE(writeFileAtomically(ghost.at("script.sh").string(), "new"));
    EXPECT_EQ(fs::status(ghost.at("script.sh")).permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read);
}

// Four targets are refused: a folder, a path whose parent folder is missing, a path holding a NUL,
// and an empty path. The last check shows that the refused folder target was neither replaced nor
// removed.
TEST(AtomicFile, RefusesFoldersMissingFoldersAndZeroBytes) {
    TestGhost ghost;
    ghost.mkdir("folder");
    EXPECT_FALSE(writeFileAtomically(ghost.at("folder").string(), "x"));
    EXPECT_FALSE(writeFileAtomically(ghost.at("missing/x.txt").string(), "x"));
    EXPECT_FALSE(writeFileAtomically(std::string("a\0b", 3), "x"));
    EXPECT_FALSE(writeFileAtomically("", "x"));
    EXPECT_TRUE(fs::is_directory(ghost.at("folder")));
}

// FileSizeLimit(10) caps file size at 10 bytes, so the 5000-byte write fails. The inner braces
// restore the limit before the old 100 bytes are read back.
TEST(AtomicFile, FailedWriteKeepsTheOldFileWhole) {
    TestGhost ghost;
    const std::string old(100, 'o');
    ghost.write("keep.txt", old);
    {
        FileSizeLimit limit(10);
        EXPECT_FALSE(writeFileAtomically(ghost.at("keep.txt").string(), std::string(5000, 'n')));
    }
    EXPECT_EQ(ghost.read("keep.txt"), old);
    EXPECT_EQ(entriesIn(ghost.root()), 1u) << "the temporary file is removed";
}

// The writer puts "half" into its temporary file, but it is destroyed at the end of the block
// without a commit. The target still holds "old", and the temporary file is gone.
TEST(AtomicFile, WriterThatIsNeverCommittedLeavesNothing) {
    TestGhost ghost;
    ghost.write("keep.txt", "old");
    {
        std::optional<AtomicFileWriter> writer =
            AtomicFileWriter::create(ghost.at("keep.txt").string());
        ASSERT_TRUE(writer);
        EXPECT_TRUE(writer->write("half"));
    }
    EXPECT_EQ(ghost.read("keep.txt"), "old");
    EXPECT_EQ(entriesIn(ghost.root()), 1u);
}

// The target is made owner-read-only. The expected result follows the effective user id: with id 0
// the write succeeds and the file holds "new"; otherwise the write fails and "old" stays.
TEST(AtomicFile, ReadOnlyTargetStaysUntouchedUnlessPrivileged) {
    TestGhost ghost;
    ghost.write("ro.txt", "old");
    fs::permissions(ghost.at("ro.txt"), fs::perms::owner_read);
    const bool written = writeFileAtomically(ghost.at("ro.txt").string(), "new");
    // A privileged process may write anything, as a plain open would.
    EXPECT_EQ(written, geteuid() == 0);
    EXPECT_EQ(ghost.read("ro.txt"), written ? "new" : "old");
}

}  // namespace
