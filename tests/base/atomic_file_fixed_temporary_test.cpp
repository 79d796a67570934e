/*
 * Tests AtomicFileWriter when the caller picks the temporary path. Each test gets a fresh folder
 * from mkdtemp and writes data.txt through data.txt.tmp. Each then checks that the target holds
 * either its old bytes or the new ones, and that no temporary is left behind. The fixture's
 * helpers build paths inside the folder, write and read whole files, and run one create, write and
 * commit sequence. A forked child with a lowered file-size limit makes a write fail without
 * changing the parent's limits.
 */
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "base/atomic_file.h"

namespace {

namespace fs = std::filesystem;

class FixedTemporary : public ::testing::Test {
protected:
    FixedTemporary() {
        std::string pattern = (fs::temp_directory_path() / "tavra-atomic-XXXXXX").string();
        // mkdtemp fills in the XXXXXX in place, so pattern then names the created folder; a throw
        // here fails the test before its body runs.
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        folder = pattern;
    }
    ~FixedTemporary() override { fs::remove_all(folder); }

    std::string at(const char* name) const { return (folder / name).string(); }

    void put(const char* name, const std::string& bytes) const {
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }

    std::string get(const char* name) const {
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Writes `bytes` to data.txt through data.txt.tmp.
    bool replace(const std::string& bytes) const {
        std::optional<AtomicFileWriter> writer =
            AtomicFileWriter::createAt(at("data.txt"), at("data.txt.tmp"));
        // The short-circuit order means there is no write when creation fails and no commit when
        // the write fails, so false means the target was not replaced.
        return writer && writer->write(bytes) && writer->commit();
    }

    fs::path folder;
};

TEST_F(FixedTemporary, ReplacesTheTargetAndTruncatesALeftoverTemporary) {
    put("data.txt", "old");
    // The leftover temporary is longer than the new text, so data.txt reading exactly "new" shows
    // the old temporary's bytes were not carried over.
    put("data.txt.tmp", std::string(100, 'x'));
    ASSERT_TRUE(replace("new"));
    EXPECT_EQ(get("data.txt"), "new");
    EXPECT_FALSE(fs::exists(at("data.txt.tmp")));
}

TEST_F(FixedTemporary, ReplacesAReadOnlyTargetInAWritableFolder) {
    put("data.txt", "old");
    fs::permissions(at("data.txt"), fs::perms::owner_read);
    ASSERT_TRUE(replace("new"));
    EXPECT_EQ(get("data.txt"), "new");
    // Masking with perms::all keeps only the permission bits, and the replaced target is expected
    // to stay owner-read-only.
    EXPECT_EQ(fs::status(at("data.txt")).permissions() & fs::perms::all, fs::perms::owner_read);
}

TEST_F(FixedTemporary, RefusesTemporariesThatCannotBeOpenedAndBadNames) {
    fs::create_directory(at("data.txt.tmp"));
    // A directory at the temporary path cannot be opened as a file; the next lines refuse a
    // temporary equal to the target, an empty name on either side and a name holding a zero byte.
    EXPECT_FALSE(AtomicFileWriter::createAt(at("data.txt"), at("data.txt.tmp")));
    EXPECT_FALSE(AtomicFileWriter::createAt(at("data.txt"), at("data.txt")));
    EXPECT_FALSE(AtomicFileWriter::createAt(at("data.txt"), ""));
    EXPECT_FALSE(AtomicFileWriter::createAt("", at("x.tmp")));
    EXPECT_FALSE(AtomicFileWriter::createAt(at("data.txt"), std::string("a\0b", 3)));
    // None of the refused attempts may create the target.
    EXPECT_FALSE(fs::exists(at("data.txt")));
}

TEST_F(FixedTemporary, UncommittedWriterRemovesItsTemporary) {
    put("data.txt", "old");
    {
        std::optional<AtomicFileWriter> writer =
            AtomicFileWriter::createAt(at("data.txt"), at("data.txt.tmp"));
        ASSERT_TRUE(writer);
        EXPECT_TRUE(writer->write("half"));
    }
    EXPECT_EQ(get("data.txt"), "old");
    EXPECT_FALSE(fs::exists(at("data.txt.tmp")));
}

// A full disk, made by a file-size limit in a child process.
TEST_F(FixedTemporary, FailedWriteKeepsTheTargetAndRemovesTheTemporary) {
    put("data.txt", "old");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered, to 1000 bytes, so the 5000-byte write fails; ignoring
        // SIGXFSZ turns the overrun into a write error instead of killing the child.
        limit.rlim_cur = 1000;
        signal(SIGXFSZ, SIG_IGN);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
        // Exit 0 means replace reported failure, 1 that it claimed success, 2 that the limit could
        // not be set; _exit skips the fixture destructor, so only the parent removes the folder.
        _exit(replace(std::string(5000, 'n')) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save must report its failure";
    EXPECT_EQ(get("data.txt"), "old");
    EXPECT_FALSE(fs::exists(at("data.txt.tmp")));
}

}  // namespace
