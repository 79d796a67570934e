// qev_http_helper answering requests over loopback, from curl and from raw
// sockets: pages, statuses, the Host and Origin checks, paths that try to
// leave the served folder, and size and time limits.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "qev_support/helper_process.h"
#include "qev_support/http_client.h"

namespace tavra::testing::qev {
namespace {

namespace fs = std::filesystem;

// The page for "/", 31 bytes; the curl test expects exactly these bytes and a Content-Length of
// 31.
constexpr std::string_view kIndexPage = "<html><body>home</body></html>\n";
// The largest file the helper serves: the size test expects 200 for a file of this many bytes and
// 413 for one byte more.
constexpr std::size_t kFileLimit = 33554432;
// 2 << 20 is 2097152 bytes, the page the slow but steady reader must receive whole.
constexpr std::size_t kSteadySize = 2 << 20;

// One helper serves every test of the suite.
class QevHelperServing : public ::testing::Test {
protected:
    // Builds one folder for the whole suite before the helper starts, so every file and link below
    // exists when it serves; all tests share these files and the one helper process.
    static void SetUpTestSuite() {
        ghost = new GhostFolder();
        ghost->writePage("index.html", kIndexPage);
        ghost->writePage("docs/index.html", "docs");
        ghost->writePage("a b.txt", "spaced");
        ghost->writePage("PAGE.HTML", "upper");
        ghost->writePage("archive.tar.GZ", "gz");
        ghost->writePage(".htaccess", "dot");
        ghost->writePage("style.css", "p{}");
        ghost->writePage("steady.bin", std::string(kSteadySize, 's'));
        // secret.txt lies in the ghost root, outside the served folder, as the target of the
        // escape attempts.
        std::ofstream(ghost->root() / "secret.txt") << "secret";
        // A link in the served folder whose target climbs two folders up to secret.txt;
        // /secret.txt is expected to answer 404, so the link is not served.
        fs::create_symlink("../../secret.txt", ghost->html() / "secret.txt");
        // Even a link to a page inside the folder is expected to answer 404 for /alias.html.
        fs::create_symlink("index.html", ghost->html() / "alias.html");
        // A folder link back to the ghost root; /root/secret.txt through it is expected to give
        // 404.
        fs::create_directory_symlink(ghost->root(), ghost->html() / "root");
        // A named pipe in the served folder; /pipe is expected to answer 404 like the links.
        mkfifo((ghost->html() / "pipe").c_str(), 0600);
        // writeEmpty makes empty files and resize_file grows them to exactly the limit and one
        // byte over it.
        fs::resize_file(writeEmpty("limit.bin"), kFileLimit);
        fs::resize_file(writeEmpty("over.bin"), kFileLimit + 1);
        // Started last, so the helper sees the finished folder.
        helper = new RunningHelper(startServing(*ghost));
    }
    static void TearDownTestSuite() {
        delete helper;
        delete ghost;
    }
    // Creates an empty page through writePage and returns its path in the served folder, for
    // resize_file to grow.
    static fs::path writeEmpty(const std::string& name) {
        ghost->writePage(name, "");
        return ghost->html() / name;
    }

    static int port() { return helper->port; }
    static std::string url(const std::string& path) {
        return "http://127.0.0.1:" + std::to_string(port()) + path;
    }
    // A Host naming localhost and the helper's port; the raw tests show that a missing port,
    // another port or [::1] get 403.
    static std::string host() { return "Host: localhost:" + std::to_string(port()); }
    // The answer to a GET of the target with the right Host.
    static std::string get(const std::string& target) {
        return roundTrip(port(), request("GET " + target + " HTTP/1.1", {host()}));
    }

    static GhostFolder* ghost;
    static RunningHelper* helper;
};

GhostFolder* QevHelperServing::ghost = nullptr;
RunningHelper* QevHelperServing::helper = nullptr;

// The exact bytes of every error answer: status line, Connection: close, plain text, zero length,
// nosniff, no-store and no body; emptyAnswer("404 Not Found") begins "HTTP/1.1 404 Not Found\r\n".
std::string emptyAnswer(const std::string& status) {
    return "HTTP/1.1 " + status +
           "\r\nConnection: close\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 0"
           "\r\nX-Content-Type-Options: nosniff\r\nCache-Control: no-store\r\n\r\n";
}

// curl -i prints the whole answer, so this pins every header, their order and the 31-byte body.
TEST_F(QevHelperServing, CurlGetsTheIndexPage) {
    const CurlResult result = curl({"-i", url("/")});
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "HTTP/1.1 200 OK\r\nConnection: close\r\n"
                             "Content-Type: text/html; charset=utf-8\r\nContent-Length: " +
                                 std::to_string(kIndexPage.size()) +
                                 "\r\nX-Content-Type-Options: nosniff\r\nCache-Control: no-store\r\n\r\n" +
                                 std::string(kIndexPage));
}

// A HEAD answer is the GET answer without its body; the raw HEAD of /docs/ still reports
// Content-Length 4, the length of "docs", with nothing after the head.
TEST_F(QevHelperServing, CurlHeadGetsTheHeadersWithoutTheBody) {
    const CurlResult head = curl({"-I", url("/index.html")});
    const CurlResult get = curl({"-i", url("/index.html")});
    ASSERT_EQ(head.status, 0);
    EXPECT_EQ(head.output + std::string(kIndexPage), get.output);
    const std::string raw = roundTrip(port(), request("HEAD /docs/ HTTP/1.1", {host()}));
    EXPECT_EQ(headerValue(raw, "Content-Length"), "4");
    EXPECT_EQ(body(raw), "");
}

// An HTTP/1.0 request still gets an HTTP/1.1 status line, and /docs/ serves docs/index.html.
TEST_F(QevHelperServing, CurlOverHttp10GetsAnHttp11StatusLine) {
    const CurlResult result = curl({"-i", "--http1.0", url("/docs/")});
    EXPECT_EQ(statusLine(result.output), "HTTP/1.1 200 OK");
    EXPECT_EQ(body(result.output), "docs");
}

TEST_F(QevHelperServing, CurlRequestsThatAreRefused) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"-i", "-X", "POST", "-d", "x=1", url("/")}, "HTTP/1.1 405 Method Not Allowed"},
        {{"-i", "-H", "Origin: null", url("/")}, "HTTP/1.1 403 Forbidden"},
        {{"-i", "-H", "Origin: http://localhost:" + std::to_string(port()), url("/")}, "HTTP/1.1 403 Forbidden"},
        {{"-i", "-H", "Origin: http://127.0.0.1:" + std::to_string(port()), url("/")}, "HTTP/1.1 200 OK"},
        {{"-i", "-H", "Host:", url("/")}, "HTTP/1.1 403 Forbidden"},
        {{"-i", "--path-as-is", url("/../secret.txt")}, "HTTP/1.1 404 Not Found"},
        {{"-i", "--path-as-is", url("/%2e%2e/secret.txt")}, "HTTP/1.1 404 Not Found"},
        {{"-i", url("/secret.txt")}, "HTTP/1.1 404 Not Found"},
        {{"-i", url("/a%20b.txt")}, "HTTP/1.1 200 OK"},
    };
    for (const auto& [arguments, status] : cases) {
        const CurlResult result = curl(arguments);
        EXPECT_EQ(result.status, 0) << arguments[arguments.size() - 1];
        EXPECT_EQ(statusLine(result.output), status) << arguments[arguments.size() - 2];
    }
}

TEST_F(QevHelperServing, ErrorAnswersHaveNoBodyAndPlainText) {
    EXPECT_EQ(get("/missing"), emptyAnswer("404 Not Found"));
    EXPECT_EQ(roundTrip(port(), request("DELETE / HTTP/1.1", {host()})), emptyAnswer("405 Method Not Allowed"));
    EXPECT_EQ(roundTrip(port(), request("GET / HTTP/1.1", {})), emptyAnswer("403 Forbidden"));
    // %zz holds no hex digits, so the target cannot be decoded.
    EXPECT_EQ(get("/a%zz"), emptyAnswer("400 Bad Request"));
}

TEST_F(QevHelperServing, RawRequestsGetTheirStatus) {
    const std::string p = std::to_string(port());
    const std::pair<std::string, std::string> cases[] = {
        {request("GET / HTTP/1.0", {}), "403 Forbidden"},
        {request("GET / HTTP/1.0", {"Host: 127.0.0.1:" + p}), "200 OK"},
        {request("GET / HTTP/1.1", {"Host: LOCALHOST:" + p}), "200 OK"},
        {request("GET / HTTP/1.1", {"Host: localhost"}), "403 Forbidden"},
        {request("GET / HTTP/1.1", {"Host: localhost:" + std::to_string(port() + 1)}), "403 Forbidden"},
        {request("GET / HTTP/1.1", {"Host: [::1]:" + p}), "403 Forbidden"},
        {request("GET / HTTP/1.1", {"Host: 127.0.0.1:" + p, "Origin: http://127.0.0.1:" + p}), "200 OK"},
        {request("GET / HTTP/1.1", {"Host: 127.0.0.1:" + p, "Origin: http://localhost:" + p}), "403 Forbidden"},
        {request("POST / HTTP/1.1", {"Host: localhost:" + p, "Content-Length: 3"}) + "a=b", "405 Method Not Allowed"},
        {request("POST / HTTP/1", {}), "405 Method Not Allowed"},
        {request("get / HTTP/1.1", {"Host: localhost:" + p}), "405 Method Not Allowed"},
        {request("GET / HTTP/2.0", {"Host: localhost:" + p}), "400 Bad Request"},
        {request("GET /", {"Host: localhost:" + p}), "400 Bad Request"},
        {request("GET / HTTP/1.1", {"Host: localhost:" + p, "host: localhost:" + p}), "400 Bad Request"},
        {request("GET / HTTP/1.1", {"Host: localhost:" + p, "Broken"}), "400 Bad Request"},
        {request("GET / HTTP/1.1", {"Host: localhost:" + p}) + "trailing body", "200 OK"},
    };
    for (const auto& [text, status] : cases) EXPECT_EQ(statusLine(roundTrip(port(), text)), "HTTP/1.1 " + status) << text;
}

// Decoded dots, "." and empty segments, links, the pipe and /docs without its slash give 404; a
// backslash raw or as %5c, an encoded NUL, a cut-off escape such as %4, or a target not starting
// with "/" gives 400.
TEST_F(QevHelperServing, PathsThatTryToLeaveTheFolderAreRefused) {
    const std::pair<std::string, std::string> cases[] = {
        {"/../secret.txt", "404 Not Found"},
        {"/%2e%2e/secret.txt", "404 Not Found"},
        {"/%2E%2E%2fsecret.txt", "404 Not Found"},
        {"/docs/../../secret.txt", "404 Not Found"},
        {"/./index.html", "404 Not Found"},
        {"/%2E", "404 Not Found"},
        {"/docs//index.html", "404 Not Found"},
        {"/secret.txt", "404 Not Found"},
        {"/root/secret.txt", "404 Not Found"},
        {"/alias.html", "404 Not Found"},
        {"/docs", "404 Not Found"},
        {"/pipe", "404 Not Found"},
        {"/..\\secret.txt", "400 Bad Request"},
        {"/%5c..%5csecret.txt", "400 Bad Request"},
        {"/..%5Csecret.txt", "400 Bad Request"},
        {"/index.html%00.txt", "400 Bad Request"},
        {"/a%4", "400 Bad Request"},
        {"index.html", "400 Bad Request"},
        {"http://localhost/index.html", "400 Bad Request"},
    };
    for (const auto& [target, status] : cases) EXPECT_EQ(statusLine(get(target)), "HTTP/1.1 " + status) << target;
}

// The type follows the extension in any case: PAGE.HTML is HTML, while archive.tar.GZ and
// .htaccess get application/octet-stream; /docs/?q=1 shows the query is dropped before the lookup.
TEST_F(QevHelperServing, PagesAndTheirContentTypes) {
    const std::pair<std::string, std::string> cases[] = {
        {"/", "text/html; charset=utf-8"},
        {"/docs/?q=1", "text/html; charset=utf-8"},
        {"/PAGE.HTML", "text/html; charset=utf-8"},
        {"/style.css", "text/css; charset=utf-8"},
        {"/a%20b.txt", "text/plain; charset=utf-8"},
        {"/archive.tar.GZ", "application/octet-stream"},
        {"/.htaccess", "application/octet-stream"},
    };
    for (const auto& [target, type] : cases) {
        const std::string answer = get(target);
        EXPECT_EQ(statusLine(answer), "HTTP/1.1 200 OK") << target;
        EXPECT_EQ(headerValue(answer, "Content-Type"), type) << target;
    }
    EXPECT_EQ(body(get("/docs/?q=1")), "docs");
}

// HEAD of the file at the limit reports its full length with no body; GET of it is that head plus
// kFileLimit bytes, and over.bin gets 413.
TEST_F(QevHelperServing, AFileOfTheSizeLimitIsServedAndOneByteMoreIsNot) {
    const std::string atLimit = roundTrip(port(), request("HEAD /limit.bin HTTP/1.1", {host()}));
    EXPECT_EQ(statusLine(atLimit), "HTTP/1.1 200 OK");
    EXPECT_EQ(headerValue(atLimit, "Content-Length"), std::to_string(kFileLimit));
    EXPECT_EQ(body(atLimit), "");
    EXPECT_EQ(get("/limit.bin").size(), atLimit.size() + kFileLimit);
    EXPECT_EQ(get("/over.bin"), emptyAnswer("413 Content Too Large"));
}

// The head limit is 16384 bytes: a head of exactly that length without its blank line is still
// incomplete, so the helper waits; one byte more gives 431.
TEST_F(QevHelperServing, AHeadOfTheLimitWaitsAndOneByteMoreIsRefused) {
    const std::string start = "GET / HTTP/1.1\r\n" + host() + "\r\nX-Filler: ";
    const std::string head = start + std::string(16384 - start.size(), 'f');
    const base::UniqueFd connection = connectTo(port());
    sendBytes(connection.get(), head);
    // No bytes and no close within 300 ms: the helper is still reading.
    EXPECT_FALSE(readableWithin(connection.get(), 300));
    sendBytes(connection.get(), "f");
    EXPECT_EQ(receiveAll(connection.get()), emptyAnswer("431 Request Header Fields Too Large"));
}

TEST_F(QevHelperServing, OverLongRequestLinesAndHeadersAreRefused) {
    const std::string overHead = emptyAnswer("431 Request Header Fields Too Large");
    EXPECT_EQ(get("/" + std::string(20000, 'a')), overHead);
    // The X-Long line alone is 16388 bytes, above the 16384 limit.
    EXPECT_EQ(roundTrip(port(), request("GET / HTTP/1.1", {host(), "X-Long: " + std::string(16380, 'x')})), overHead);
    // A read that completes the head but passes the limit is refused too.
    const std::string start = "GET / HTTP/1.1\r\n" + host() + "\r\nX: ";
    // The text is 16386 bytes: padding leaves 16382 for start and filler and the two CRLFs add 4,
    // two past the limit although the head ends there.
    EXPECT_EQ(roundTrip(port(), start + std::string(16384 - start.size() - 2, 'x') + "\r\n\r\n"), overHead);
}

// A connection that sends nothing is closed with no bytes, and the helper goes on serving.
TEST_F(QevHelperServing, AClientThatSendsNothingIsClosedWithoutAnAnswer) {
    const base::UniqueFd silent = connectTo(port());
    EXPECT_EQ(receiveAll(silent.get()), "");
    EXPECT_EQ(statusLine(get("/")), "HTTP/1.1 200 OK");
}

// The kernel reports a connection writable only once much of its buffer is
// free; a peer that keeps taking bytes must get the whole answer however
// long that takes.
TEST_F(QevHelperServing, ASlowButSteadyClientGetsTheWholeAnswer) {
    const base::UniqueFd connection = connectTo(port(), 4096);
    sendBytes(connection.get(), request("GET /steady.bin HTTP/1.1", {host()}));
    SlowReader reader(connection.get(), std::chrono::milliseconds(1));
    reader.awaitEnd();
    const std::string answer = reader.stop();
    EXPECT_EQ(statusLine(answer), "HTTP/1.1 200 OK");
    EXPECT_EQ(body(answer), std::string(kSteadySize, 's'));
}

// One client closes in the middle of a request line, another without reading the answer for the
// file at the limit; the helper must still serve / afterwards.
TEST_F(QevHelperServing, AClientThatLeavesEarlyDoesNotHarmTheNext) {
    {
        const base::UniqueFd leaving = connectTo(port());
        sendBytes(leaving.get(), "GET / HTTP/1.1\r\n");
    }
    {
        const base::UniqueFd impatient = connectTo(port());
        sendBytes(impatient.get(), request("GET /limit.bin HTTP/1.1", {host()}));
    }
    EXPECT_EQ(statusLine(get("/")), "HTTP/1.1 200 OK");
    // running.signal still present shows the run did not end over either client.
    EXPECT_TRUE(fs::exists(ghost->localweb() / "running.signal"));
}

}  // namespace
}  // namespace tavra::testing::qev
