// A real ghost folder in a fresh temporary directory for the file and
// persistence tests, with a sibling folder "outside" that nothing may touch.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

class TestGhost {
public:
    TestGhost() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tavra-ghost-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        // Resolved, so that comparisons with physical paths hold where the
        // temporary folder itself lies behind a link.
        base_ = std::filesystem::canonical(pattern);
        std::filesystem::create_directories(root());
        std::filesystem::create_directories(outside());
        writeAt(outside() / "secret.txt", "secret");
    }
    ~TestGhost() {
        std::error_code ec;
        std::filesystem::remove_all(base_, ec);
    }
    TestGhost(const TestGhost&) = delete;
    TestGhost& operator=(const TestGhost&) = delete;

    std::filesystem::path root() const { return base_ / "ghost"; }
    std::filesystem::path outside() const { return base_ / "outside"; }
    std::string rootText() const { return root().string(); }

    std::filesystem::path at(const std::string& rel) const { return root() / rel; }

    void write(const std::string& rel, const std::string& bytes) const {
        std::filesystem::create_directories(at(rel).parent_path());
        writeAt(at(rel), bytes);
    }
    std::string read(const std::string& rel) const { return readAt(at(rel)); }
    bool exists(const std::string& rel) const {
        struct stat st {};
        return lstat(at(rel).c_str(), &st) == 0;
    }
    void link(const std::string& rel, const std::filesystem::path& target) const {
        std::filesystem::create_symlink(target, at(rel));
    }
    void mkdir(const std::string& rel) const { std::filesystem::create_directories(at(rel)); }

    // Every entry below "outside" with its kind and content, to show that a
    // run touched nothing there.
    std::map<std::string, std::string> outsideSnapshot() const {
        std::map<std::string, std::string> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(outside())) {
            const std::string rel = std::filesystem::relative(e.path(), outside()).string();
            out[rel] = e.is_regular_file() ? "file:" + readAt(e.path()) : "dir";
        }
        return out;
    }

    static void writeAt(const std::filesystem::path& p, const std::string& bytes) {
        std::ofstream f(p, std::ios::binary | std::ios::trunc);
        f << bytes;
    }
    static std::string readAt(const std::filesystem::path& p) {
        std::ifstream f(p, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }

private:
    std::filesystem::path base_;
};
