#pragma once

#include <filesystem>
#include <string>

namespace tavra::testing {

// Where a program's standard output goes in a HelperRun.
enum class OutputTo {
    file,        // a file, read back into `output`
    closedPipe,  // a pipe whose reading end is already closed
    nothing,     // descriptor 1 is not open at all
};

// One run of a program to its end: its standard input read from a file
// holding `input`, its standard error and (usually) standard output written
// to files. The test process ignores SIGPIPE, and the program inherits that.
struct HelperRun {
    int exitStatus = -1;  // -1 when it did not exit normally
    std::string output;
    std::string errors;
};

HelperRun runToEnd(const std::filesystem::path& program, const std::string& input,
                   const std::filesystem::path& workFolder, OutputTo output = OutputTo::file);

}  // namespace tavra::testing
