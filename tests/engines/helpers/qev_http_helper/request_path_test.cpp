// From a request target to a file inside the served folder: decoding,
// opening without leaving the folder, and content types.
#include "qev_http_helper/request_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "base/unique_fd.h"
#include "support/temporary_folder.h"

namespace tavra::qev {
namespace {

// A target and the path decodePath should give, or nothing where it must fail.
struct DecodeCase {
    std::string target;
    std::optional<std::string> path;
};

// The cases show the query after ? dropped undecoded, escapes decoded in either hex case even into
// slashes and dots, and + kept as a plus; bytes above 0x7F pass raw or escaped. Refused are
// targets not starting with /, NUL, a backslash in either form, control bytes including tab and
// 0x7F, and escapes that are malformed or cut off, also just before the query.
TEST(QevRequestPath, TargetsDecodeToPathsOrFail) {
    using namespace std::string_literals;
    const DecodeCase cases[] = {
        {"/", "/"},
        {"/index.html", "/index.html"},
        {"/a%20b", "/a b"},
        {"/a+b", "/a+b"},
        {"/%2e%2e/b", "/../b"},
        {"/%2E", "/."},
        {"/a%2Fb%2fc", "/a/b/c"},
        {"/docs/?q=1", "/docs/"},
        {"/x?%zz", "/x"},
        {"/%C3%A4%ff", "/\xC3\xA4\xFF"},
        {"/\xC3\xA4", "/\xC3\xA4"},
        {"/%7e", "/~"},
        {"", std::nullopt},
        {"index.html", std::nullopt},
        {"?/x", std::nullopt},
        {"*", std::nullopt},
        {"/a%00b", std::nullopt},
        {"/a%5cb", std::nullopt},
        {"/a%5Cb", std::nullopt},
        {"/a\\b", std::nullopt},
        {"/a%zz", std::nullopt},
        {"/a%4", std::nullopt},
        {"/a%", std::nullopt},
        {"/a%4?1", std::nullopt},
        {"/a%1f", std::nullopt},
        {"/a%7F", std::nullopt},
        {"/a\x7f", std::nullopt},
        {"/a\tb", std::nullopt},
        {"/a\0b"s, std::nullopt},
    };
    // out starts non-empty and is compared only on success, so what decodePath leaves in it on
    // failure is not checked.
    for (const DecodeCase& c : cases) {
        std::string out = "left over";
        const bool decoded = decodePath(c.target, out);
        EXPECT_EQ(decoded, c.path.has_value()) << c.target;
        if (c.path && decoded) {
            EXPECT_EQ(out, *c.path) << c.target;
        }
    }
}

// Only the text after the last dot of the final segment counts, in any case; a name that is only a
// dot and extension like .html, an extension on a folder segment, an unlisted one such as htm, or
// a trailing dot give application/octet-stream.
TEST(QevRequestPath, ContentTypesFollowTheLastExtension) {
    const std::pair<std::string, std::string> cases[] = {
        {"/index.html", "text/html; charset=utf-8"},
        {"/PAGE.HTML", "text/html; charset=utf-8"},
        {"/a/app.js", "text/javascript; charset=utf-8"},
        {"/s.css", "text/css; charset=utf-8"},
        {"/d.json", "application/json; charset=utf-8"},
        {"/i.png", "image/png"},
        {"/i.jpg", "image/jpeg"},
        {"/i.JPEG", "image/jpeg"},
        {"/i.gif", "image/gif"},
        {"/i.webp", "image/webp"},
        {"/favicon.ico", "image/x-icon"},
        {"/v.svg", "image/svg+xml"},
        {"/read.me.txt", "text/plain; charset=utf-8"},
        {"/old.htm", "application/octet-stream"},
        {"/archive.tar.GZ", "application/octet-stream"},
        {"/.htaccess", "application/octet-stream"},
        {"/.html", "application/octet-stream"},
        {"/x.html/README", "application/octet-stream"},
        {"/noextension", "application/octet-stream"},
        {"/trailing.", "application/octet-stream"},
    };
    for (const auto& [path, type] : cases) EXPECT_EQ(mime(path), type) << path;
}

// Builds html with real files, a secret file beside it and links leading out of and back into it,
// then opens html as the directory descriptor openFile resolves paths against.
class QevOpenFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(html() / "docs/deep");
        write(html() / "index.html", "home");
        write(html() / "docs/deep/page.txt", "deep");
        write(folder.path() / "secret.txt", "secret");
        std::filesystem::create_symlink("../secret.txt", html() / "out.txt");
        std::filesystem::create_symlink(folder.path(), html() / "outside");
        std::filesystem::create_symlink("index.html", html() / "inside.html");
        std::filesystem::create_directory_symlink("docs", html() / "docslink");
        // O_DIRECTORY fails the open unless html is a folder; the O_CLOEXEC set here is what
        // TheCallersFolderDescriptorStaysOpen expects to find unchanged.
        served = base::UniqueFd(open(html().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(served.valid());
    }

    std::filesystem::path html() const { return folder.path() / "html"; }

    static void write(const std::filesystem::path& file, const std::string& content) {
        std::ofstream(file, std::ios::binary) << content;
    }

    // The content of the opened file, or nothing when the path was refused.
    std::optional<std::string> contentOf(const std::string& path) const {
        const base::UniqueFd file(openFile(served.get(), path));
        if (!file.valid()) return std::nullopt;
        std::string content(64, '\0');
        const ssize_t count = read(file.get(), content.data(), content.size());
        content.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
        return content;
    }

    testing::TemporaryFolder folder;
    base::UniqueFd served;
};

TEST_F(QevOpenFile, PathsInsideTheFolderOpen) {
    EXPECT_EQ(contentOf("/index.html"), "home");
    EXPECT_EQ(contentOf("/docs/deep/page.txt"), "deep");
    // A folder opens as well: whether it is a regular file is the caller's
    // question.
    EXPECT_TRUE(contentOf("/docs").has_value());
}

// Refused are paths not in plain form (empty, root, . or .. parts, doubled or trailing slashes),
// any link on the way even one staying inside, a path through a file and a missing name.
TEST_F(QevOpenFile, NoPathLeavesTheFolderOrFollowsALink) {
    for (const char* path : {"/", "", "/../secret.txt", "/docs/../index.html", "/./index.html",
                             "/docs//deep/page.txt", "/docs/deep/", "/out.txt", "/outside/secret.txt",
                             "/inside.html", "/docslink/deep/page.txt", "/index.html/x", "/missing"})
        EXPECT_EQ(contentOf(path), std::nullopt) << path;
}

// Neither a failed nor a successful open closes served or changes its close-on-exec flag.
TEST_F(QevOpenFile, TheCallersFolderDescriptorStaysOpen) {
    EXPECT_EQ(contentOf("/missing"), std::nullopt);
    EXPECT_EQ(contentOf("/index.html"), "home");
    EXPECT_EQ(fcntl(served.get(), F_GETFD), FD_CLOEXEC);
}

// The FIFO has no writer, so a plain blocking open for reading would wait; openFile is expected to
// return at once with a descriptor that fstat shows is the pipe.
TEST_F(QevOpenFile, ANamedPipeOpensAtOnceWithoutAWriter) {
    ASSERT_EQ(mkfifo((html() / "pipe").c_str(), 0600), 0);
    const base::UniqueFd file(openFile(served.get(), "/pipe"));
    ASSERT_TRUE(file.valid());
    struct stat status {};
    ASSERT_EQ(fstat(file.get(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

}  // namespace
}  // namespace tavra::qev
