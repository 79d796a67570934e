/*
 * Tests the file-system operations that take the ghost root as text plus a path relative to it,
 * calling them directly rather than as built-ins. Each test gets a fresh TestGhost folder through
 * the fixture and compares each result with what the ghost reads back from disk. FileSizeLimit
 * makes writes fail partway through, to show that a failed write or copy leaves the earlier file
 * as it was. The tests also cover path rules: absolute paths, .. segments and empty paths are
 * refused.
 */
#include "builtins/file_operations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "files_failing_writes.h"
#include "files_test_ghost.h"

namespace {

// Gives every test its own scratch folder. root() passes that folder's path as text, and sorted
// orders listFiles results so comparisons don't depend on listing order.
class FileOperations : public ::testing::Test {
protected:
    std::string root() const { return ghost.rootText(); }
    std::vector<std::string> sorted(std::vector<std::string> names) const {
        std::sort(names.begin(), names.end());
        return names;
    }
    TestGhost ghost;
};

// writeWholeFile writes exactly the given bytes, with no newline added. Shorter content fully
// replaces longer content: after the 11-byte text, "y" reads back as just "y". A backslash
// separator is accepted, while absolute paths, .., a missing parent folder and a folder target are
// refused.
TEST_F(FileOperations, WriteWholeFileWritesTheBytesExactly) {
    ghost.mkdir("notes");
    EXPECT_TRUE(writeWholeFile(root(), "notes/a.txt", "x"));
    EXPECT_EQ(ghost.read("notes/a.txt"), "x");
    EXPECT_TRUE(writeWholeFile(root(), "notes/a.txt", "longer\ntext"));
    EXPECT_TRUE(writeWholeFile(root(), "notes\\a.txt", "y"));
    EXPECT_EQ(ghost.read("notes/a.txt"), "y");
    EXPECT_FALSE(writeWholeFile(root(), "/tmp/a.txt", "x"));
    EXPECT_FALSE(writeWholeFile(root(), "a/../b", "x"));
    EXPECT_FALSE(writeWholeFile(root(), "missing_dir/a.txt", "x"));
    EXPECT_FALSE(writeWholeFile(root(), "notes", "x"));
}

// Under a 4-byte size cap the 4096-byte write fails, and the 11 bytes of old content stay.
TEST_F(FileOperations, WriteWholeFileKeepsTheOldFileWhenTheWriteFails) {
    ghost.write("save.txt", "old content");
    {
        FileSizeLimit limit(4);
        EXPECT_FALSE(writeWholeFile(root(), "save.txt", std::string(4096, 'n')));
    }
    EXPECT_EQ(ghost.read("save.txt"), "old content");
}

// fileSize returns the byte count, which is 0 for an empty file. A missing path, a folder, an
// empty path or a path with .. give nullopt.
TEST_F(FileOperations, FileSizeOfFilesOnly) {
    ghost.write("empty", "");
    ghost.write("five", "12345");
    ghost.mkdir("dir");
    EXPECT_EQ(fileSize(root(), "empty"), 0u);
    EXPECT_EQ(fileSize(root(), "five"), 5u);
    EXPECT_EQ(fileSize(root(), "missing"), std::nullopt);
    EXPECT_EQ(fileSize(root(), "dir"), std::nullopt);
    EXPECT_EQ(fileSize(root(), ""), std::nullopt);
    EXPECT_EQ(fileSize(root(), "../x"), std::nullopt);
}

// *.txt selects the names ending in .txt, and ? is matched literally, so only what?.txt matches
// it. Matching is case-sensitive and an empty pattern lists everything. The folder sub.txt is left
// out, while link.txt, a link to a.txt, is listed. An empty folder path, a missing folder and
// dic/.. give an empty list.
TEST_F(FileOperations, ListFilesFiltersRegularFilesBySubstring) {
    ghost.write("dic/a.txt", "");
    ghost.write("dic/b.txt", "");
    ghost.write("dic/c.dic", "");
    ghost.write("dic/what?.txt", "");
    ghost.mkdir("dic/sub.txt");
    ghost.link("dic/link.txt", "a.txt");
    EXPECT_EQ(sorted(listFiles(root(), "dic", "*.txt")),
              (std::vector<std::string>{"a.txt", "b.txt", "link.txt", "what?.txt"}));
    EXPECT_EQ(sorted(listFiles(root(), "dic", "")),
              (std::vector<std::string>{"a.txt", "b.txt", "c.dic", "link.txt", "what?.txt"}));
    EXPECT_EQ(listFiles(root(), "dic", "?"), (std::vector<std::string>{"what?.txt"}));
    EXPECT_EQ(listFiles(root(), "dic", "*.TXT"), std::vector<std::string>{});
    EXPECT_EQ(listFiles(root(), "no_such_dir", ""), std::vector<std::string>{});
    EXPECT_EQ(listFiles(root(), "", ""), std::vector<std::string>{});
    EXPECT_EQ(listFiles(root(), "dic/..", ""), std::vector<std::string>{});
    // An absolute folder inside the root is listed like a relative one.
    EXPECT_EQ(listFiles(root(), ghost.at("dic").string(), "c."),
              (std::vector<std::string>{"c.dic"}));
}

// copyFile copies into a folder under the source's name, overwrites an existing file, or creates a
// new one. It refuses: a copy onto itself, even spelled ./a.txt; a missing source; a folder
// source; and a destination outside the root. The source keeps its content throughout.
TEST_F(FileOperations, CopyReplacesOnlyWithAWholeCopy) {
    ghost.write("a.txt", "AAA");
    ghost.write("b.txt", "old b");
    ghost.mkdir("dir");
    EXPECT_TRUE(copyFile(root(), "a.txt", "dir"));
    EXPECT_EQ(ghost.read("dir/a.txt"), "AAA");
    EXPECT_TRUE(copyFile(root(), "a.txt", "b.txt"));
    EXPECT_EQ(ghost.read("b.txt"), "AAA");
    EXPECT_TRUE(copyFile(root(), "a.txt", "c.txt"));
    EXPECT_EQ(ghost.read("c.txt"), "AAA");
    EXPECT_FALSE(copyFile(root(), "a.txt", "a.txt"));
    EXPECT_FALSE(copyFile(root(), "a.txt", "./a.txt"));
    EXPECT_FALSE(copyFile(root(), "missing.txt", "b.txt"));
    EXPECT_FALSE(copyFile(root(), "dir", "d2"));
    EXPECT_FALSE(copyFile(root(), "a.txt", "../x"));
    EXPECT_EQ(ghost.read("a.txt"), "AAA");
}

// The 100000-byte copy fails under a 1000-byte cap, and dest.bin still reads "precious", so a
// partial copy did not take its place.
TEST_F(FileOperations, CopyCutShortKeepsTheOldDestination) {
    ghost.write("big.bin", std::string(100000, 'b'));
    ghost.write("dest.bin", "precious");
    {
        FileSizeLimit limit(1000);
        EXPECT_FALSE(copyFile(root(), "big.bin", "dest.bin"));
    }
    EXPECT_EQ(ghost.read("dest.bin"), "precious");
}

// hard.txt and a.txt are two names for one file, so the copy would read from and write to the same
// data. It must be refused just like a copy onto the same path.
TEST_F(FileOperations, CopyOntoAHardLinkOfTheSourceIsRefused) {
    ghost.write("a.txt", "A");
    ASSERT_EQ(link(ghost.at("a.txt").c_str(), ghost.at("hard.txt").c_str()), 0);
    EXPECT_FALSE(copyFile(root(), "a.txt", "hard.txt"));
}

// moveFile refuses any existing destination, even a dangling link. Moving into a folder keeps the
// file's name, moving to a new name works like a rename, and a missing source fails.
TEST_F(FileOperations, MoveNeverReplaces) {
    ghost.write("a.txt", "A");
    ghost.write("b.txt", "B");
    ghost.mkdir("dir");
    ghost.link("dangling", "nowhere");
    EXPECT_FALSE(moveFile(root(), "a.txt", "b.txt"));
    EXPECT_FALSE(moveFile(root(), "a.txt", "dangling"));
    EXPECT_TRUE(moveFile(root(), "a.txt", "dir"));
    EXPECT_EQ(ghost.read("dir/a.txt"), "A");
    EXPECT_FALSE(ghost.exists("a.txt"));
    EXPECT_TRUE(moveFile(root(), "b.txt", "c.txt"));
    EXPECT_EQ(ghost.read("c.txt"), "B");
    EXPECT_FALSE(moveFile(root(), "missing", "d.txt"));
}

TEST_F(FileOperations, DeleteRenameAndFolders) {
    ghost.write("a.txt", "A");
    ghost.write("b.txt", "B");
    ghost.mkdir("empty");
    // Unlike moveFile, renameFile replaces an existing destination: b.txt ends up holding A. A
    // rename from a name that no longer exists fails, as does a rename to a path outside the root.
    EXPECT_TRUE(renameFile(root(), "a.txt", "b.txt"));
    EXPECT_EQ(ghost.read("b.txt"), "A");
    EXPECT_FALSE(renameFile(root(), "a.txt", "c.txt"));
    EXPECT_FALSE(renameFile(root(), "b.txt", "/tmp/c.txt"));
    // deleteFile removes a file or an empty folder. A second delete of the same path fails, as
    // does an empty path.
    EXPECT_TRUE(deleteFile(root(), "b.txt"));
    EXPECT_FALSE(deleteFile(root(), "b.txt"));
    EXPECT_TRUE(deleteFile(root(), "empty"));
    EXPECT_FALSE(deleteFile(root(), ""));

    // makeDirectory creates missing parents and succeeds when the folder already exists. It fails
    // when the path is a file or lies outside the root.
    EXPECT_TRUE(makeDirectory(root(), "x/y/z"));
    EXPECT_TRUE(ghost.exists("x/y/z"));
    EXPECT_TRUE(makeDirectory(root(), "x/y/z"));
    ghost.write("file.txt", "F");
    EXPECT_FALSE(makeDirectory(root(), "file.txt"));
    EXPECT_FALSE(makeDirectory(root(), "/tmp/tavra-never"));

    // removeDirectory removes an empty folder. It refuses a folder with contents and one already
    // removed, but it also removes a plain file. It refuses the root given as ".", and the root
    // still exists afterwards.
    EXPECT_TRUE(removeDirectory(root(), "x/y/z"));
    EXPECT_FALSE(removeDirectory(root(), "x"));
    EXPECT_FALSE(removeDirectory(root(), "x/y/z"));
    EXPECT_TRUE(removeDirectory(root(), "file.txt"));
    EXPECT_FALSE(ghost.exists("file.txt"));
    EXPECT_FALSE(removeDirectory(root(), "."));
    EXPECT_TRUE(ghost.exists(""));
}

// fileAttributes returns 11 values. For the regular dotfile, positions 3 and 4 are 1 and the last
// two are the change and modification seconds taken from stat. For a folder, position 2 is 1 and
// positions 3 and 4 are 0. A missing path or a path outside the root gives nullopt.
TEST_F(FileOperations, AttributesOfFilesAndFolders) {
    ghost.write(".hidden", "h");
    ghost.mkdir("dir");
    const std::optional<FileAttributes> hidden = fileAttributes(root(), ".hidden");
    ASSERT_TRUE(hidden);
    struct stat st {};
    ASSERT_EQ(stat(ghost.at(".hidden").c_str(), &st), 0);
    EXPECT_EQ(*hidden,
              (FileAttributes{0, 0, 0, 1, 1, 0, 0, 0, 0, st.st_ctim.tv_sec, st.st_mtim.tv_sec}));
    const std::optional<FileAttributes> dir = fileAttributes(root(), "dir");
    ASSERT_TRUE(dir);
    EXPECT_EQ((*dir)[2], 1);
    EXPECT_EQ((*dir)[3], 0);
    EXPECT_EQ((*dir)[4], 0);
    EXPECT_EQ(fileAttributes(root(), "missing"), std::nullopt);
    EXPECT_EQ(fileAttributes(root(), "/etc"), std::nullopt);
}

// fileDigest returns lowercase hex, with crc32 as eight digits. Kind names match regardless of
// case (MD5, Sha1, CRC32). An unsupported kind such as sha256 or sha-1, a missing file, or a path
// with .. gives empty text.
TEST_F(FileOperations, DigestOfFilesByKind) {
    ghost.write("empty", "");
    ghost.write("abc", "abc");
    ghost.write("million", std::string(1000000, 'a'));
    struct Case {
        const char* file;
        const char* kind;
        const char* digest;
    };
    const Case cases[] = {
        {"empty", "MD5", "d41d8cd98f00b204e9800998ecf8427e"},
        {"empty", "sha1", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"empty", "crc32", "00000000"},
        {"abc", "md5", "900150983cd24fb0d6963f7d28e17f72"},
        {"abc", "Sha1", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abc", "CRC32", "352441c2"},
        {"million", "md5", "7707d6ae4e027c70eea2a935c2296f21"},
        {"million", "sha1", "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {"million", "crc32", "dc25bfbc"},
        {"abc", "sha256", ""},
        {"abc", "sha-1", ""},
        {"missing", "md5", ""},
        {"../abc", "md5", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileDigest(root(), c.file, c.kind), c.digest) << c.file << " " << c.kind;
}

}  // namespace
