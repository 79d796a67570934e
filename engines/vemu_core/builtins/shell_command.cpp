#include "builtins/shell_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/spawn_settings.h"
#include "vm/vm_log.h"

extern char** environ;

namespace {

constexpr const char* kShell = "/bin/sh";
constexpr int kSignalStatusBase = 128;

// The spawned shell's standard streams: input from /dev/null, output onto
// the engine's standard error (or /dev/null when the engine has none).
bool setShellStreams(tavra::base::SpawnActions& actions) {
    if (!actions.ok() ||
        posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0)
        return false;
    if (::fcntl(STDERR_FILENO, F_GETFD) >= 0)
        return posix_spawn_file_actions_adddup2(actions.get(), STDERR_FILENO, STDOUT_FILENO) == 0;
    return posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY,
                                            0) == 0;
}

// Runs /bin/sh with the arguments after it and waits for it.
std::optional<int32_t> runShell(std::vector<std::string> arguments) {
    // The shell writes to the same standard error and is waited for: the
    // lines logged before it come first, and none wait meanwhile.
    vmLogBeforeWait();
    tavra::base::SpawnActions streams;
    if (!setShellStreams(streams)) return std::nullopt;
    std::string shell = kShell;
    std::vector<char*> argv{shell.data()};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, kShell, streams.get(), nullptr, argv.data(), environ) != 0)
        return std::nullopt;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return kSignalStatusBase + WTERMSIG(status);
    return std::nullopt;
}

}  // namespace

std::optional<int32_t> runShellCommand(const std::string& command) {
    return runShell({"-c", command});
}

bool startShellCommand(const std::string& command) {
    // The first shell hands the whole command text, as one argument, to a
    // second shell in the background and ends at once. The text is never
    // spliced into a script, so a command ending in a comment or holding
    // several statements still runs wholly in the background, and the
    // second shell is no child of ours to reap.
    return runShell({"-c", std::string(kShell) + " -c \"$1\" &", "sh", command}) == 0;
}
