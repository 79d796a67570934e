// A folder of a fuzz program's own under the system's temporary folder,
// filled with small fixture files and removed when the program ends.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzz_support {

using FixtureFiles = std::vector<std::pair<std::string, std::string>>;  // relative path, bytes

class FuzzFolder {
public:
    explicit FuzzFolder(std::string_view prefix);
    ~FuzzFolder();
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;

    const std::string& path() const { return path_; }

    // Empties the folder and writes the files (their folders made as needed),
    // so that every input starts from the same files.
    void reset(const FixtureFiles& files) const;

private:
    std::string path_;
};

}  // namespace fuzz_support
