/*
 * Runs a program once to its end and collects what it leaves behind. runToEnd writes `input` to
 * helper.in in `workFolder` and makes that file the program's standard input. It sends standard
 * error to helper.err and handles standard output as `output` chooses. The program starts in
 * `workFolder` with only its own path as argument, and the caller blocks until it ends. Afterwards
 * the function reads helper.err back, and helper.out as well in file mode.
 */
#include "helper_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace tavra::testing {

namespace {

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

HelperRun runToEnd(const std::filesystem::path& program, const std::string& input,
                   const std::filesystem::path& workFolder, OutputTo output) {
    // An ignored disposition survives exec, so a program that writes to a closed pipe gets EPIPE
    // from write instead of being killed.
    signal(SIGPIPE, SIG_IGN);
    const std::filesystem::path inFile = workFolder / "helper.in";
    const std::filesystem::path outFile = workFolder / "helper.out";
    const std::filesystem::path errFile = workFolder / "helper.err";
    std::ofstream(inFile, std::ios::binary | std::ios::trunc)
        .write(input.data(), static_cast<std::streamsize>(input.size()));
    // In the two pipe-less modes no file is opened on helper.out, so nothing from an earlier run
    // stays on disk.
    std::filesystem::remove(outFile);

    int pipeEnds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inFile.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    if (output == OutputTo::file) {
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
    } else if (output == OutputTo::closedPipe) {
        // O_CLOEXEC keeps the parent's ends out of the program. Descriptor 1 made by dup2 does not
        // carry the flag, so only that copy crosses exec.
        if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        // Closing the reading end before the spawn means no reader ever exists, so every write the
        // program makes to descriptor 1 fails with EPIPE.
        close(pipeEnds[0]);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    } else {
        posix_spawn_file_actions_addclose(&actions, 1);
    }
    // File actions run in order, so the opens above are resolved against the caller's folder
    // before the change of folder.
    posix_spawn_file_actions_addchdir_np(&actions, workFolder.c_str());
    const std::string path = program.string();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // Drops the parent's copy of the write end, leaving the program's descriptor 1 as the only
    // one.
    if (pipeEnds[1] >= 0) close(pipeEnds[1]);
    if (spawned != 0) throw std::runtime_error("cannot start " + path);

    int status = 0;
    // Retries only when a signal interrupts the wait; any other failure leaves `status` at 0.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    HelperRun run;
    // A program ended by a signal gets -1 rather than a code.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (output == OutputTo::file) run.output = readText(outFile);
    run.errors = readText(errFile);
    return run;
}

}  // namespace tavra::testing
