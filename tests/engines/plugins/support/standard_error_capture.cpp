/*
 * Captures descriptor 2 into a file in a private temporary folder. The constructor keeps a
 * duplicate of the old descriptor and points 2 at the file. finish puts the duplicate back and
 * reads the file once, keeping the text for later calls and for the destructor.
 */
#include "standard_error_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tavra::testing {

namespace {

constexpr const char* kFileName = "stderr.txt";

}  // namespace

StandardErrorCapture::StandardErrorCapture() {
    // Flushed first so stdio text buffered before the capture is not written into the file.
    std::fflush(stderr);
    const std::string file = (folder_.path() / kFileName).string();
    const int target = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (target < 0) throw std::runtime_error("cannot open the capture file");
    // Close-on-exec keeps child processes from inheriting the saved descriptor.
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    const bool redirected = saved_ >= 0 && dup2(target, STDERR_FILENO) >= 0;
    // Descriptor 2 now refers to the file on its own, so this descriptor is no longer needed.
    close(target);
    if (!redirected) {
        if (saved_ >= 0) close(saved_);
        throw std::runtime_error("cannot redirect standard error");
    }
}

StandardErrorCapture::~StandardErrorCapture() {
    finish();
}

std::string StandardErrorCapture::finish() {
    // saved_ at -1 means the capture has already ended, so only the kept text is returned.
    if (saved_ < 0) return text_;
    // Flushed while 2 still points at the file, so buffered output lands in the capture.
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
    std::ifstream in(folder_.path() / kFileName, std::ios::binary);
    text_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return text_;
}

}  // namespace tavra::testing
