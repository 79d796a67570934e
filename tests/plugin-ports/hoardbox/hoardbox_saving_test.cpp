// When Hoardbox saves, and what a save that fails leaves behind: driven
// through the built bundle with the tests' clock.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "hoardbox_host.h"
#include "injected_clock.h"

namespace tavra::testing {
namespace {

namespace fs = std::filesystem;

// Injected time at SetUp, so every secondChangeAt offset below counts from the load.
constexpr int64_t k_start = 1'700'000'000;

class HoardboxSaving : public ::testing::Test {
protected:
    void SetUp() override {
        setInjectedTime(k_start);
        // Time is injected before load, so the first save falls due 55 seconds after k_start.
        ASSERT_EQ(host.load(), 1);
    }
    void TearDown() override { releaseInjectedTime(); }

    void write(const std::string& name, const std::string& value) {
        // References are ghost, name and value, so every value written here lands under ghost g.
        ASSERT_EQ(host.event("OnHoardboxWriteEx", references(0, {"g", name, value})),
                  hoardboxAnswer(204));
    }

    // OnSecondChange at `seconds` after the start.
    void secondChangeAt(int64_t seconds) {
        setInjectedTime(k_start + seconds);
        ASSERT_EQ(host.event("OnSecondChange"), hoardboxAnswer(204));
    }

    // "none" marks a missing values.dat and can never equal a store text, which always starts with
    // the HBD2 line.
    std::string saved() { return host.hasFile("values.dat") ? host.readFile("values.dat") : "none"; }

    static std::string storeOf(const std::vector<std::string>& pairs) {
        // Pairs alternate name and value after the one ghost g; because of the i + 1 bound, a
        // trailing name without a value is dropped.
        std::vector<std::string> payloads = {"GHOST*g"};
        for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
            payloads.push_back("NAME_*" + pairs[i]);
            payloads.push_back("VALUE*" + pairs[i + 1]);
        }
        return hbd2File(payloads);
    }

    HoardboxHost host;
};

// Worked timing: load at 0, so the first save is due at 55. After the save at 55 the next is due
// at 110, so both events at 109 still show only a.
TEST_F(HoardboxSaving, SavesOnSecondChangeFiftyFiveSecondsAfterTheLoadOrLastSave) {
    write("a", "1");
    secondChangeAt(54);
    EXPECT_EQ(saved(), "none");
    secondChangeAt(55);
    EXPECT_EQ(saved(), storeOf({"a", "1"}));

    write("b", "2");
    secondChangeAt(109);  // 54 seconds after the save
    write("c", "3");
    // The same second again is still 54 seconds after the save, so nothing is written.
    secondChangeAt(109);
    EXPECT_EQ(saved(), storeOf({"a", "1"}));
    secondChangeAt(110);
    EXPECT_EQ(saved(), storeOf({"a", "1", "b", "2", "c", "3"}));
}

TEST_F(HoardboxSaving, UnchangedStoreIsNeverWritten) {
    // Planted with CRLF ends, while a save writes LF ends, so identical bytes after unload show
    // that no save happened.
    host.writeFile("values.dat", "HBD2\r\n47484f53542a67\r\n4e414d455f2a61\r\n56414c55452a31\r\n");
    // Loading again reads the planted file in place of the empty store from SetUp.
    host.load();
    secondChangeAt(1000);
    // A write without any name changes nothing.
    EXPECT_EQ(host.event("OnHoardboxWriteEx", references(0, {"g"})), hoardboxAnswer(204));
    secondChangeAt(2000);
    host.unload();
    EXPECT_EQ(saved(), "HBD2\r\n47484f53542a67\r\n4e414d455f2a61\r\n56414c55452a31\r\n");
    // Ends loaded, as after SetUp, so the host's destructor unloads.
    host.load();
}

TEST_F(HoardboxSaving, UnloadSavesAChangedStoreAtOnce) {
    write("a", "1");
    // Unload writes a changed store without waiting for the 55-second mark.
    host.unload();
    EXPECT_EQ(saved(), storeOf({"a", "1"}));
    host.load();
}

TEST_F(HoardboxSaving, LoadingAgainDropsUnsavedChanges) {
    write("a", "1");
    secondChangeAt(60);
    write("b", "2");
    // Loading while already loaded rereads values.dat: a survives from the save at 60, and the
    // unsaved b reads back empty.
    ASSERT_EQ(host.load(), 1);
    EXPECT_EQ(host.event("OnHoardboxRead", references(0, {"g", "a", "b"})),
              hoardboxAnswer(200, Headers{{"Event", "OnHoardboxRead"}, {"Target", "ghost"}} +
                                      references(0, {"g", "a", "1", "b", ""})));
}

TEST_F(HoardboxSaving, ValuesFromTheBinaryStoreAreSavedWhenDue) {
    // Unloads the empty store from SetUp, which writes no values.dat, so the next load falls back
    // to the planted binary store.
    host.unload();
    const std::string legacy = std::string("THB1\1\0\0\0\1\0\0\0\1\0\0\0\1\0\0\0gav", 23);
    host.writeFile("hoardbox_store.bin", legacy);
    // This load happens at offset 100, so its first save is due at 155, not at 55.
    setInjectedTime(k_start + 100);
    host.load();
    secondChangeAt(154);
    EXPECT_EQ(saved(), "none");
    secondChangeAt(155);
    EXPECT_EQ(saved(), storeOf({"a", "v"}));
    EXPECT_EQ(host.readFile("hoardbox_store.bin"), legacy);
}

TEST_F(HoardboxSaving, TemporaryFileThatCannotBeCreatedIsRetried) {
    write("a", "1");
    // A directory at the temporary name makes creating the temporary file fail.
    fs::create_directory(host.folder() / "values.dat.tmp");
    secondChangeAt(60);
    EXPECT_EQ(saved(), "none");
    fs::remove(host.folder() / "values.dat.tmp");
    // A leftover temporary file from an interrupted save is overwritten.
    host.writeFile("values.dat.tmp", std::string(1000, 'x'));
    // A failed save leaves the store changed, so the next due event tries again one second later.
    secondChangeAt(61);
    EXPECT_EQ(saved(), storeOf({"a", "1"}));
    EXPECT_FALSE(host.hasFile("values.dat.tmp"));
}

// Something planted at the temporary file's name is replaced, never followed
// or written through: files outside the folder stay as they were, and the
// save still goes through.
TEST_F(HoardboxSaving, NothingPlantedAtTheTemporaryNameIsWrittenThrough) {
    // victim.txt must keep its text, and missing.txt must never appear.
    const TemporaryFolder outside;
    const fs::path victim = outside.path() / "victim.txt";
    const fs::path missing = outside.path() / "missing.txt";
    std::ofstream(victim) << "outside";
    const fs::path planted = host.folder() / "values.dat.tmp";
    const struct {
        const char* kind;
        std::function<void()> plant;
    } cases[] = {
        {"link to a file outside", [&] { fs::create_symlink(victim, planted); }},
        {"link to a missing file outside", [&] { fs::create_symlink(missing, planted); }},
        {"second name of a file outside", [&] { fs::create_hard_link(victim, planted); }},
        {"named pipe", [&] { ASSERT_EQ(mkfifo(planted.c_str(), 0600), 0); }},
    };
    std::vector<std::string> pairs;
    int64_t seconds = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // pairs grows by two per case, so the names run n0, n2, n4, n6.
        const std::string name = "n" + std::to_string(pairs.size());
        write(name, c.kind);
        pairs.insert(pairs.end(), {name, c.kind});
        c.plant();
        // Each case moves 60 seconds on, past the 55 seconds needed since the previous save.
        seconds += 60;
        secondChangeAt(seconds);
        EXPECT_EQ(saved(), storeOf(pairs));
        // values.dat must end as a plain file, not as the planted link.
        EXPECT_EQ(fs::symlink_status(host.folder() / "values.dat").type(), fs::file_type::regular);
        EXPECT_FALSE(fs::exists(fs::symlink_status(planted)));
        std::ifstream in(victim);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "outside");
        EXPECT_FALSE(fs::exists(missing));
    }
    // The store reads back whole.
    ASSERT_EQ(host.load(), 1);
    EXPECT_EQ(host.event("OnHoardboxRead", references(0, {"g", "__SYSTEM_ALL_DATA__"})),
              hoardboxAnswer(200, Headers{{"Event", "OnHoardboxRead"}, {"Target", "ghost"}} +
                                      references(0, {"g"}) + references(1, pairs)));
}

TEST_F(HoardboxSaving, ClockSetBackDoesNotStopSaving) {
    write("a", "1");
    secondChangeAt(60);
    write("b", "2");
    // Offset -3600 lies before the save at 60; the test expects this backward step to still save.
    secondChangeAt(-3600);
    EXPECT_EQ(saved(), storeOf({"a", "1", "b", "2"}));
}

TEST_F(HoardboxSaving, ReadOnlyValuesDatIsStillReplaced) {
    write("a", "1");
    host.unload();
    fs::permissions(host.folder() / "values.dat", fs::perms::owner_read);
    host.load();
    write("b", "2");
    host.unload();
    EXPECT_EQ(saved(), storeOf({"a", "1", "b", "2"}));
    host.load();
}

// Runs `body` in a child process whose writes past `bytes` fail the way they
// do on a full disk, so that the limit never reaches the test program.
// The child's exit status: `body`'s result, or 100 when the limit could not
// be set.
template <typename Body>
int inChildWithFileSizeLimit(rlim_t bytes, Body&& body) {
    // The child works on a copy of the test's memory, so its host changes reach the parent only
    // through files on disk.
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        rlimit limit{};
        // The current limits are kept so that lift can restore them; only the soft limit is
        // lowered.
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit unlimited = limit;
        limit.rlim_cur = bytes;
        signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(100);
        const auto lift = [&unlimited] { return setrlimit(RLIMIT_FSIZE, &unlimited) == 0; };
        // _exit skips destructors and test teardown in the child. body receives lift so it can
        // restore the limit mid-run.
        _exit(body(lift));
    }
    int status = 0;
    // Returns -1 for a failed fork, a failed wait, or a child that did not exit normally.
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST_F(HoardboxSaving, FailedSaveKeepsTheOldFileAndIsRetried) {
    write("a", "1");
    secondChangeAt(60);
    const std::string old = saved();
    ASSERT_EQ(old, storeOf({"a", "1"}));
    const std::string big(100000, 'b');
    write("big", big);

    // Each failing check returns its own code from 1 to 4, so the exit status shows which one
    // failed.
    const int status = inChildWithFileSizeLimit(4096, [&](auto lift) {
        // This is 60 seconds after the save at 60, so a save is due, and its write runs into the
        // 4096-byte limit.
        secondChangeAt(120);
        if (saved() != old) return 1;
        if (host.hasFile("values.dat.tmp")) return 2;
        // Still changed: the next due event writes it once the disk has room.
        if (!lift()) return 3;
        secondChangeAt(121);
        return saved() == storeOf({"a", "1", "big", big}) ? 0 : 4;
    });
    EXPECT_EQ(status, 0);
}

TEST_F(HoardboxSaving, FailedUnloadSaveKeepsTheOldFile) {
    write("a", "1");
    secondChangeAt(60);
    write("big", std::string(100000, 'b'));
    EXPECT_EQ(inChildWithFileSizeLimit(4096, [&](auto) {
                  // Unload saves at once, and inside the child that save fails at the limit.
                  host.unload();
                  return 0;
              }),
              0);
    // The parent reads the disk after the child: still the save from 60, with no temporary file
    // left.
    EXPECT_EQ(saved(), storeOf({"a", "1"}));
    EXPECT_FALSE(host.hasFile("values.dat.tmp"));
}

}  // namespace
}  // namespace tavra::testing
