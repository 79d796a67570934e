/*
 * Spawns an engine program as a child process wired to two pipes, and owns it until stop kills and
 * reaps it. start opens both pipes and prepares the file actions and, when wanted, a new process
 * group. It then spawns the child, closes the child's pipe ends in the parent and keeps the other
 * two ends non-blocking. The move operations set the source's pid to -1, so only one object ever
 * kills a given child.
 */
#include "common/engine_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "base/spawn_settings.h"
#include "common/pipe.h"

extern char** environ;

namespace tavra::plugins {

// An unset variable, or any value other than "1", gives the child a group of its own.
bool childGetsOwnGroup() {
    const char* value = std::getenv("TAVRA_CORPUS_PARENT_OWNS_GROUP");
    return value == nullptr || std::strcmp(value, "1") != 0;
}

EngineChild::EngineChild(EngineChild&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      ownsGroup_(other.ownsGroup_),
      input_(std::move(other.input_)),
      output_(std::move(other.output_)) {}

EngineChild& EngineChild::operator=(EngineChild&& other) noexcept {
    if (this != &other) {
        // The child this object already holds is killed and reaped before it takes over the other
        // one.
        stop();
        pid_ = std::exchange(other.pid_, -1);
        ownsGroup_ = other.ownsGroup_;
        input_ = std::move(other.input_);
        output_ = std::move(other.output_);
    }
    return *this;
}

EngineChild EngineChild::start(const std::filesystem::path& program,
                               const std::filesystem::path& workFolder, const char* spawnFailed) {
    Pipe toChild = openPipe();
    Pipe fromChild = openPipe();

    base::SpawnActions actions;
    base::SpawnAttributes attributes;
    if (!actions.ok() || !attributes.ok()) throw std::runtime_error(spawnFailed);
    const bool ownGroup = childGetsOwnGroup();
    bool prepared =
        posix_spawn_file_actions_adddup2(actions.get(), toChild.readEnd.get(), 0) == 0 &&
        posix_spawn_file_actions_adddup2(actions.get(), fromChild.writeEnd.get(), 1) == 0 &&
        posix_spawn_file_actions_addopen(actions.get(), 2, "/dev/null", O_WRONLY, 0) == 0 &&
        posix_spawn_file_actions_addchdir_np(actions.get(), workFolder.c_str()) == 0;
    if (prepared && ownGroup) {
        prepared = posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETPGROUP) == 0 &&
                   posix_spawnattr_setpgroup(attributes.get(), 0) == 0;
    }
    if (!prepared) throw std::runtime_error(spawnFailed);

    const std::string programText = program.string();
    char* argv[] = {const_cast<char*>(programText.c_str()), nullptr};
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, programText.c_str(), actions.get(), attributes.get(), argv, environ);
    // The parent drops its copies of the child's ends, so the child sees end-of-file when input_
    // closes and reads from output_ see end-of-file once the child exits. This runs whether or not
    // the spawn succeeded.
    toChild.readEnd.reset();
    fromChild.writeEnd.reset();
    if (spawned != 0) throw std::runtime_error(spawnFailed);

    EngineChild child;
    child.pid_ = pid;
    child.ownsGroup_ = ownGroup;
    child.input_ = std::move(toChild.writeEnd);
    child.output_ = std::move(fromChild.readEnd);
    if (!setNonBlocking(child.input()) || !setNonBlocking(child.output())) {
        throw std::runtime_error(spawnFailed);  // `child` kills and reaps on the way out
    }
    return child;
}

void EngineChild::stop() noexcept {
    if (pid_ > 0) {
        // A negative pid sends the signal to the whole group. waitpid is repeated on EINTR so that
        // the child is always reaped and never left as a zombie.
        kill(ownsGroup_ ? -pid_ : pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    input_.reset();
    output_.reset();
}

}  // namespace tavra::plugins
