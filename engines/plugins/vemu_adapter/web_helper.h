#pragma once

#include <sys/types.h>

#include <filesystem>

namespace tavra::vemu_adapter {

// The local web server child (qev_http_helper) that stands in for the server
// program a ghost ships. Stopping (or destroying) the object ends it.
class WebHelper {
public:
    WebHelper() = default;
    ~WebHelper() { stop(); }
    WebHelper(const WebHelper&) = delete;
    WebHelper& operator=(const WebHelper&) = delete;

    // true while a started helper still runs; forgets one that has ended.
    bool alive();

    // Starts `program` with the ghost folder and this process's id, and waits
    // up to three seconds for its ready line. true when the line came and the
    // helper still runs; otherwise the helper is stopped and false returned.
    bool start(const std::filesystem::path& program, const std::filesystem::path& ghost);

    // SIGTERM, then SIGKILL when the helper is still there about a second
    // later; reaps it. Does nothing when none runs.
    void stop() noexcept;

    pid_t pid() const { return pid_; }

private:
    // Non-blocking wait: 0 while the helper runs.
    pid_t poll() const;

    pid_t pid_ = -1;
};

}  // namespace tavra::vemu_adapter
