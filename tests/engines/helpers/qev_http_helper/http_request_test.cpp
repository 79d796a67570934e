// Checks of a request head: request line, header lines, Host and Origin.
#include "qev_http_helper/http_request.h"

#include <gtest/gtest.h>

#include <string>

namespace tavra::qev {
namespace {

// The port the Host and Origin cases are checked against; a Host naming 8001, or 8000 written as
// 08000, is expected to get 403.
constexpr int kPort = 8000;

// One raw head as received and the status checkRequest should give it, 0 where the head is
// accepted.
struct HeadCase {
    std::string received;
    int status;
};

// Only the first fault found counts, so "POST / HTTP/9" without Host expects 405, not 400 or 403;
// a second Host line, even as "hOST", gives 400, while "Host :" leaves no header named host and
// gives 403.
TEST(QevRequestHead, EachFaultGetsItsStatus) {
    const HeadCase cases[] = {
        {"GET / HTTP/1.1\r\nHost: localhost:8000\r\n\r\n", 0},
        {"GET / HTTP/1.0\r\nHost: 127.0.0.1:8000\r\n\r\n", 0},
        {"HEAD / HTTP/1.1\r\nHost: localhost:8000\r\n\r\n", 0},
        // The request line.
        {"GET /\r\nHost: localhost:8000\r\n\r\n", 400},
        {"GET\r\n\r\n", 400},
        {"\r\n\r\n", 400},
        {"GET /\r\nHost: a b c\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nHost: localhost:8000\r\n\r\n", 405},
        {"POST / HTTP/9\r\n\r\n", 405},
        {"get / HTTP/1.1\r\nHost: localhost:8000\r\n\r\n", 405},
        {" / HTTP/1.1\r\nHost: localhost:8000\r\n\r\n", 405},
        {"GET / HTTP/2.0\r\nHost: localhost:8000\r\n\r\n", 400},
        {"GET / http/1.1\r\nHost: localhost:8000\r\n\r\n", 400},
        {"GET / HTTP/1.1 \r\nHost: localhost:8000\r\n\r\n", 400},
        {"GET  / HTTP/1.1\r\nHost: localhost:8000\r\n\r\n", 400},
        // Header lines.
        {"GET / HTTP/1.1\r\nHost: localhost:8000\r\nNo colon here\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: localhost:8000\r\nHost: localhost:8000\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: localhost:8000\r\nhOST: other\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: localhost:8000\r\nEmpty:\r\n\r\nno colon in the body", 0},
        {"GET / HTTP/1.1\r\nHost : localhost:8000\r\n\r\n", 403},
        {"GET / HTTP/1.1\r\nHost:localhost:8000\r\n\r\n", 0},
        {"GET / HTTP/1.1\r\nHost: \t localhost:8000 \t\r\n\r\n", 0},
        // Host.
        {"GET / HTTP/1.1\r\n\r\n", 403},
        {"GET / HTTP/1.0\r\n\r\n", 403},
        {"GET / HTTP/1.1\r\nHost: LOCALHOST:8000\r\n\r\n", 0},
        {"GET / HTTP/1.1\r\nHost: localhost\r\n\r\n", 403},
        {"GET / HTTP/1.1\r\nHost: localhost:8001\r\n\r\n", 403},
        {"GET / HTTP/1.1\r\nHost: localhost:08000\r\n\r\n", 403},
        {"GET / HTTP/1.1\r\nHost: [::1]:8000\r\n\r\n", 403},
        {"GET / HTTP/1.1\r\nHost: example.com:8000\r\n\r\n", 403},
        // Origin.
        {"GET / HTTP/1.1\r\nHost: 127.0.0.1:8000\r\nOrigin: http://127.0.0.1:8000\r\n\r\n", 0},
        {"GET / HTTP/1.1\r\nHost: 127.0.0.1:8000\r\nOrigin: null\r\n\r\n", 403},
        {"GET / HTTP/1.1\r\nHost: 127.0.0.1:8000\r\nOrigin: http://localhost:8000\r\n\r\n", 403},
        {"GET / HTTP/1.1\r\nHost: LocalHost:8000\r\nOrigin: http://localhost:8000\r\n\r\n", 0},
        {"GET / HTTP/1.1\r\nHost: localhost:8000\r\nOrigin: http://LOCALHOST:8000\r\n\r\n", 403},
        {"GET / HTTP/1.1\r\nHost: localhost:8000\r\nOrigin: https://localhost:8000\r\n\r\n", 403},
        {"GET / HTTP/1.1\r\nHost: localhost:8000\r\nOrigin:\r\n\r\n", 403},
    };
    // Streaming c.received into the message names the failing case, since all cases share one
    // EXPECT_EQ.
    for (const HeadCase& c : cases) EXPECT_EQ(checkRequest(c.received, kPort).status, c.status) << c.received;
}

// The first head has both a bad version and a header line without a colon yet expects 405, so the
// method is judged before either.
TEST(QevRequestHead, TheMethodIsCheckedBeforeTheVersionAndTheHeaders) {
    EXPECT_EQ(checkRequest("PUT / HTTP/0\r\nno colon\r\n\r\n", kPort).status, 405);
    EXPECT_EQ(checkRequest("GET / HTTP/0\r\nno colon\r\n\r\n", kPort).status, 400);
    EXPECT_EQ(checkRequest("GET / HTTP/1.1\r\nno colon\r\n\r\n", kPort).status, 400);
}

// The target comes back as sent, escapes and query kept; headOnly is set only for HEAD.
TEST(QevRequestHead, AnAcceptedHeadGivesItsTargetAndWhetherOnlyTheHeadIsWanted) {
    const RequestHead get = checkRequest("GET /a%20b?x=1 HTTP/1.1\r\nHost: localhost:8000\r\n\r\n", kPort);
    EXPECT_EQ(get.target, "/a%20b?x=1");
    EXPECT_FALSE(get.headOnly);
    const RequestHead head = checkRequest("HEAD /x HTTP/1.0\r\nHost: localhost:8000\r\n\r\n", kPort);
    EXPECT_EQ(head.target, "/x");
    EXPECT_TRUE(head.headOnly);
}

// The expected map shows names lowercased in ASCII only (Ä keeps its case), a space before the
// colon kept in the name, the value trimmed of spaces, tabs and the stray CR, and nothing after
// the blank line read; a line without a colon makes the call return false.
TEST(QevRequestHead, HeaderNamesAreLowercasedAndValuesTrimmed) {
    std::map<std::string, std::string> headers;
    ASSERT_TRUE(parseHeaders("X-Thing: \t a:b \r\r\nÄ Name :v\r\n\r\nIgnored", headers));
    const std::map<std::string, std::string> expected = {{"x-thing", "a:b"}, {"Ä name ", "v"}};
    EXPECT_EQ(headers, expected);
    headers.clear();
    EXPECT_FALSE(parseHeaders("A: 1\r\nB\r\nC: colon: later\r\n\r\n", headers));
}

}  // namespace
}  // namespace tavra::qev
