// qev_http_helper's start-up: its command line, the served folder, the port,
// the signal files, the ready line and the exit statuses.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "qev_support/helper_process.h"
#include "qev_support/http_client.h"

namespace tavra::testing::qev {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh GhostFolder, so the signal files and config of one test do not reach
// another.
class QevHelperStart : public ::testing::Test {
protected:
    // Runs the helper to its end without a ready line: its exit status.
    int refusedStart(const std::vector<std::string>& arguments) {
        // An empty first line means no ready line came before the helper ended; refusals are
        // expected to write nothing to standard error.
        HelperProcess helper(arguments);
        EXPECT_EQ(helper.readLine(), "");
        const int status = helper.waitExit();
        EXPECT_EQ(helper.standardError(), "");
        return status;
    }
    int refusedStart() { return refusedStart(serverArguments(ghost)); }

    fs::path runningSignal() const { return ghost.localweb() / "running.signal"; }
    fs::path shutdownSignal() const { return ghost.localweb() / "shutdown.signal"; }

    GhostFolder ghost;
};

// The command line must be exactly the ghost root and the id of the helper's real parent, this
// test process: extra or missing words, trailing text, hex, a minus sign, 0, 1, the grandparent's
// id, or the id plus 2^32 that would wrap to it in 32 bits each give 2.
TEST_F(QevHelperStart, ABadCommandLineEndsWithStatusTwo) {
    const std::string root = ghost.root().string();
    const std::string self = std::to_string(getpid());
    const std::vector<std::vector<std::string>> cases = {
        {},
        {root},
        {root, self, "extra"},
        {root, ""},
        {root, "parent"},
        {root, self + "x"},
        {root, self + " "},
        {root, "0x" + self},
        {root, "1"},
        {root, "0"},
        {root, "-" + self},
        {root, "99999999999999999999"},
        {root, std::to_string(4294967296LL + getpid())},
        {root, std::to_string(getppid())},
    };
    for (const auto& arguments : cases) {
        EXPECT_EQ(refusedStart(arguments), 2) << (arguments.size() > 1 ? arguments[1] : "");
        EXPECT_FALSE(fs::exists(runningSignal()));
    }
}

TEST_F(QevHelperStart, TheParentIdMayHaveLeadingBlanksAndASign) {
    ghost.writeConfig("localhost_number," + std::to_string(freeLoopbackPort()));
    // Leading space and tab and a plus sign before the id are accepted; the ready line starts with
    // "READY ".
    HelperProcess helper({ghost.root().string(), " \t+" + std::to_string(getpid())});
    EXPECT_EQ(helper.readLine().rfind("READY ", 0), 0u);
    helper.sendSignal(SIGTERM);
    EXPECT_EQ(helper.waitExit(), 0);
}

// The served folder must be a real folder reached without links: missing, a file, a link, or a
// real folder under a linked localweb each give 2.
TEST_F(QevHelperStart, AServedFolderThatIsNoPlainFolderEndsWithStatusTwo) {
    // Missing.
    fs::remove_all(ghost.html());
    EXPECT_EQ(refusedStart(), 2);
    // A file.
    std::ofstream(ghost.html()) << "x";
    EXPECT_EQ(refusedStart(), 2);
    fs::remove(ghost.html());
    // A link to a folder.
    fs::create_directory(ghost.root() / "elsewhere");
    fs::create_directory_symlink(ghost.root() / "elsewhere", ghost.html());
    EXPECT_EQ(refusedStart(), 2);
    fs::remove(ghost.html());
    // A real folder below a linked localweb.
    fs::rename(ghost.localweb(), ghost.root() / "real");
    fs::create_directory(ghost.root() / "real/html");
    fs::create_directory_symlink(ghost.root() / "real", ghost.localweb());
    EXPECT_EQ(refusedStart(), 2);
    // The refusal writes no running.signal through the linked localweb.
    EXPECT_FALSE(fs::exists(ghost.root() / "real/running.signal"));
}

TEST_F(QevHelperStart, AGhostRootReachedThroughALinkEndsWithStatusTwo) {
    const fs::path linked = ghost.root().parent_path() / (ghost.root().filename().string() + "-link");
    fs::create_directory_symlink(ghost.root(), linked);
    const int status = refusedStart({linked.string(), std::to_string(getpid())});
    // The link is removed before the check, so a failed expectation does not leave it beside the
    // ghost root.
    fs::remove(linked);
    EXPECT_EQ(status, 2);
}

TEST_F(QevHelperStart, APortInUseEndsWithStatusThree) {
    const LoopbackListener taken = listenOnFreePort();
    // A blank after the comma and a trailing newline still name the port, since the refusal is the
    // in-use status 3.
    ghost.writeConfig("localhost_number, " + std::to_string(taken.port) + "\n");
    EXPECT_EQ(refusedStart(), 3);
    EXPECT_FALSE(fs::exists(runningSignal()));
}

// A running.signal left from elsewhere gives 4, and its content stays untouched.
TEST_F(QevHelperStart, AStaleRunningSignalEndsWithStatusFourAndStays) {
    ghost.writeConfig("localhost_number," + std::to_string(freeLoopbackPort()));
    std::ofstream(runningSignal()) << "left behind";
    EXPECT_EQ(refusedStart(), 4);
    std::ifstream file(runningSignal());
    std::string content;
    std::getline(file, content);
    EXPECT_EQ(content, "left behind");
}

// running.signal as a dangling link also gives 4, and the link's target is not created.
TEST_F(QevHelperStart, ARunningSignalLinkIsNotFollowed) {
    ghost.writeConfig("localhost_number," + std::to_string(freeLoopbackPort()));
    fs::create_symlink(ghost.root() / "target", runningSignal());
    EXPECT_EQ(refusedStart(), 4);
    EXPECT_FALSE(fs::exists(ghost.root() / "target"));
}

// A shutdown.signal present at start gives 5 without any running.signal being made, and it stays.
TEST_F(QevHelperStart, AShutdownSignalEndsWithStatusFiveWithoutARunningSignal) {
    ghost.writeConfig("localhost_number," + std::to_string(freeLoopbackPort()));
    std::ofstream(shutdownSignal()).put('\n');
    EXPECT_EQ(refusedStart(), 5);
    EXPECT_FALSE(fs::exists(runningSignal()));
    EXPECT_TRUE(fs::exists(shutdownSignal()));
}

// After the ready line running.signal is a regular, empty file readable and writable by its owner
// alone; SIGTERM ends with 0, removes it and prints nothing more.
TEST_F(QevHelperStart, AStartWritesTheReadyLineAndOwnsAnEmptyPrivateRunningSignal) {
    RunningHelper helper = startServing(ghost);
    const fs::file_status status = fs::symlink_status(runningSignal());
    EXPECT_EQ(status.type(), fs::file_type::regular);
    EXPECT_EQ(status.permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::file_size(runningSignal()), 0u);
    helper.process->sendSignal(SIGTERM);
    EXPECT_EQ(helper.process->waitExit(), 0);
    EXPECT_FALSE(fs::exists(runningSignal()));
    EXPECT_EQ(helper.process->readLine(), "");
    EXPECT_EQ(helper.process->standardError(), "");
}

TEST_F(QevHelperStart, SigIntStopsLikeSigTerm) {
    RunningHelper helper = startServing(ghost);
    // SIGINT also ends with 0 and removes running.signal.
    helper.process->sendSignal(SIGINT);
    EXPECT_EQ(helper.process->waitExit(), 0);
    EXPECT_FALSE(fs::exists(runningSignal()));
}

}  // namespace
}  // namespace tavra::testing::qev
