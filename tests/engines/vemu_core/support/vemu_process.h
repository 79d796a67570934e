// A vemu_core child process for tests: spawned over pipes, fed one line at a
// time, read one line at a time with a deadline, and always reaped.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace vemu_test {

// The vemu_core of the build tree the tests belong to.
inline std::string vemuCorePath() {
    return (std::filesystem::path(TAVRA_BUILD_DIR) / "engines/vemu_core/host/vemu_core").string();
}

// A folder of its own under the system's temporary folder, removed with
// everything in it when the object goes.
class TempDir {
public:
    explicit TempDir(std::string_view prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + ".XXXXXX")).string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }

    // Writes a file (bytes as given) under the folder, making its folders.
    std::string write(const std::string& relative, std::string_view bytes) const {
        const std::filesystem::path file = std::filesystem::path(path_) / relative;
        std::filesystem::create_directories(file.parent_path());
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) throw std::runtime_error("cannot write " + file.string());
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::close(fd);
        return file.string();
    }

    std::string read(const std::string& relative) const {
        std::string out;
        const int fd = ::open((std::filesystem::path(path_) / relative).c_str(), O_RDONLY);
        if (fd < 0) return out;
        char buffer[65536];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<size_t>(n));
        ::close(fd);
        return out;
    }

private:
    std::string path_;
};

class VemuProcess {
public:
    using Milliseconds = std::chrono::milliseconds;

    // Starts `argv[0]` with `argv` (the program alone when empty), standard
    // error going to `stderrPath`, or to a pipe when that is empty: the
    // pipe is read whenever the test waits for the child's output, so the
    // child never blocks on it, and stderrText() gives what came.
    explicit VemuProcess(const std::string& program, const std::string& stderrPath = "/dev/null",
                         std::vector<std::string> argv = {}) {
        // A child that dies must fail the test, not end the test process.
        ::signal(SIGPIPE, SIG_IGN);
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            throw std::runtime_error("pipe failed");
        }
        int err[2] = {-1, -1};
        if (stderrPath.empty() && ::pipe2(err, O_CLOEXEC) != 0) {
            for (int fd : {in[0], in[1], out[0], out[1]})
                ::close(fd);
            throw std::runtime_error("pipe failed");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (stderrPath.empty()) {
            posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrPath.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        if (argv.empty()) argv.push_back(program);
        std::vector<char*> args;
        for (std::string& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        const int rc =
            ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        if (err[1] >= 0) ::close(err[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
        errFromChild_ = err[0];
        if (rc != 0) {
            pid_ = -1;
            closeAll();
            throw std::runtime_error("cannot start " + program);
        }
    }

    ~VemuProcess() {
        closeAll();
        if (pid_ > 0) {
            if (!waitFor(Milliseconds(10000))) {
                ::kill(pid_, SIGKILL);
                int status;
                ::waitpid(pid_, &status, 0);
            }
        }
    }

    VemuProcess(const VemuProcess&) = delete;
    VemuProcess& operator=(const VemuProcess&) = delete;

    // Writes the bytes as given; a line needs its own "\n".
    bool writeRaw(std::string_view bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(toChild_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    bool writeLine(std::string_view line) { return writeRaw(std::string(line) + "\n"); }

    // The next line the child wrote, without its "\n"; nothing at end of
    // output or when the deadline passes first.
    std::optional<std::string> readLine(Milliseconds timeout = Milliseconds(20000)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            const size_t newline = buffer_.find('\n');
            if (newline != std::string::npos) {
                std::string line = buffer_.substr(0, newline);
                buffer_.erase(0, newline + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<Milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || fromChild_ < 0) return std::nullopt;
            pollfd p[2] = {{fromChild_, POLLIN, 0}, {errFromChild_, POLLIN, 0}};
            const int ready = ::poll(p, errFromChild_ >= 0 ? 2 : 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return std::nullopt;
            if (errFromChild_ >= 0 && p[1].revents != 0) readStderr();
            if (p[0].revents == 0) continue;
            char chunk[65536];
            const ssize_t n = ::read(fromChild_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

    // One command line out, its reply line back ("<no reply>" when none came).
    std::string exchange(std::string_view line) {
        if (!writeLine(line)) return "<write failed>";
        return readLine().value_or("<no reply>");
    }

    // Ends the input and waits for the exit; the exit status, or -1 when the
    // child did not exit normally in time (it is then killed).
    int closeInputAndWait(Milliseconds timeout = Milliseconds(10000)) {
        closeFd(toChild_);
        if (pid_ <= 0) return -1;
        const bool exited = waitFor(timeout);
        if (!exited) {
            ::kill(pid_, SIGKILL);
            int status;
            ::waitpid(pid_, &status, 0);
            pid_ = -1;
            return -1;
        }
        pid_ = -1;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

    // What the child wrote to its standard error pipe so far, without
    // waiting (the constructor's empty path).
    const std::string& stderrText() {
        if (errFromChild_ >= 0) {
            pollfd p{errFromChild_, POLLIN, 0};
            while (errFromChild_ >= 0 && ::poll(&p, 1, 0) > 0)
                readStderr();
        }
        return stderr_;
    }

    // Ends the child at once, as a parent past its deadline does, and reaps it.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    // Whatever the child wrote after the replies read so far.
    std::string drainOutput() {
        std::string rest = buffer_;
        buffer_.clear();
        char chunk[65536];
        ssize_t n;
        while (fromChild_ >= 0 && (n = ::read(fromChild_, chunk, sizeof chunk)) > 0)
            rest.append(chunk, static_cast<size_t>(n));
        return rest;
    }

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    int errFromChild_ = -1;
    int status_ = 0;
    std::string buffer_;
    std::string stderr_;

    // One read of the standard error pipe; its end closes it.
    void readStderr() {
        char chunk[65536];
        const ssize_t n = ::read(errFromChild_, chunk, sizeof chunk);
        if (n > 0) {
            stderr_.append(chunk, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            closeFd(errFromChild_);
        }
    }

    static void closeFd(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }

    void closeAll() {
        closeFd(toChild_);
        closeFd(fromChild_);
        closeFd(errFromChild_);
    }

    bool waitFor(Milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            const pid_t r = ::waitpid(pid_, &status_, WNOHANG);
            if (r == pid_) return true;
            if (r < 0 && errno != EINTR) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            ::usleep(10000);
        }
    }
};

}  // namespace vemu_test
