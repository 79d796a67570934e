// Standard error sent nowhere while a benchmark runs: the interpreter and
// some built-ins write diagnostic lines whose cost is measured but whose
// text is not wanted.
#pragma once

#include <fcntl.h>
#include <unistd.h>

class QuietStderr {
public:
    QuietStderr() : saved_(dup(STDERR_FILENO)) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        close(null);
    }
    ~QuietStderr() {
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};
