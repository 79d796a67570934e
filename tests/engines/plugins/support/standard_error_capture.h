#pragma once

#include <string>

#include "temporary_folder.h"

namespace tavra::testing {

// Sends everything this process writes to its standard error (descriptor 2)
// into a file for the object's lifetime, so that a test can compare the
// lines a plug-in writes there byte for byte.
class StandardErrorCapture {
public:
    StandardErrorCapture();
    ~StandardErrorCapture();
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Puts standard error back and returns what was written meanwhile.
    // Calling it again returns the same text.
    std::string finish();

private:
    TemporaryFolder folder_;
    int saved_ = -1;
    std::string text_;
};

}  // namespace tavra::testing
