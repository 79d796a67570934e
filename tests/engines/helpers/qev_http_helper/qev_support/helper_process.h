// The real qev_http_helper, started by the test process (so that the test
// process is its parent), and the ghost folder it serves.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/unique_fd.h"
#include "support/temporary_folder.h"

namespace tavra::testing::qev {

// The built helper program.
std::filesystem::path helperProgram();

// A ghost root with localweb/html in a fresh temporary folder.
class GhostFolder {
public:
    GhostFolder();

    const std::filesystem::path& root() const { return folder_.path(); }
    std::filesystem::path localweb() const { return root() / "localweb"; }
    std::filesystem::path html() const { return localweb() / "html"; }

    // Writes a file below the served folder, making its folders.
    void writePage(const std::filesystem::path& relative, std::string_view content) const;
    // Writes qev_config.txt.
    void writeConfig(std::string_view content) const;

private:
    TemporaryFolder folder_;
};

// Runs qev_http_helper with the given arguments after the program name.
// Standard output and standard error are pipes to the test; a helper still
// running when the object goes is killed and reaped.
class HelperProcess {
public:
    explicit HelperProcess(const std::vector<std::string>& arguments);
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    pid_t pid() const { return pid_; }

    // What the helper writes on standard output up to and with its first
    // newline, or all it wrote before closing it.
    std::string readLine();

    // Waits for the helper to end: its exit status, 128 + the signal that
    // ended it, or -1 when it is still running after a generous wait (it is
    // then killed).
    int waitExit();

    void sendSignal(int signal) const;

    // Everything the helper wrote on standard error; call after waitExit.
    std::string standardError();

private:
    pid_t pid_ = -1;
    int status_ = -1;
    base::UniqueFd output_;
    base::UniqueFd errors_;
};

// The helper serving `ghost`, started by a shell that stays its parent until
// the shell's standard input closes. The test process is made a subreaper,
// so it adopts the orphaned helper and can see how it ended.
class HelperUnderShell {
public:
    explicit HelperUnderShell(const GhostFolder& ghost);
    // A helper still running is killed; both processes are reaped.
    ~HelperUnderShell();
    HelperUnderShell(const HelperUnderShell&) = delete;
    HelperUnderShell& operator=(const HelperUnderShell&) = delete;

    int port() const { return port_; }

    // Ends the shell, the helper's parent, and reaps it.
    void endParent();

    // The helper's exit status once it has ended, or -1 when it still runs
    // after a generous wait.
    int waitHelperExit();

private:
    base::UniqueFd toShell_;
    pid_t shell_ = -1;
    pid_t helper_ = -1;
    int port_ = 0;
};

// The helper started as a server of `ghost` with the test process as its
// parent, on a port that was free a moment before (tried again on another
// port when that one was taken in between).
struct RunningHelper {
    std::unique_ptr<HelperProcess> process;
    int port = 0;
};
RunningHelper startServing(const GhostFolder& ghost);

// The command line of a helper whose parent is the test process.
std::vector<std::string> serverArguments(const GhostFolder& ghost);

// A socket listening on 127.0.0.1 at a port the system chose.
struct LoopbackListener {
    base::UniqueFd socket;
    int port = 0;
};
LoopbackListener listenOnFreePort();

// A TCP port on 127.0.0.1 that nobody listens on at the moment.
int freeLoopbackPort();

}  // namespace tavra::testing::qev
