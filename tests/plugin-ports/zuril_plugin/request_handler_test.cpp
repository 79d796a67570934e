/*
 * Tests answerRequest, which parses a PLUGIN/2.0 request given as a pointer and a byte length and
 * returns a whole response text. It calls the supplied poll only for a second-change request. The
 * wire and error builders of response texts are tested as well. The Handler helper wraps
 * answerRequest with a poll that returns a preset answer and counts its calls, so each test checks
 * both the answer and whether the bridge would have been polled.
 */
#include "zuril_plugin/request_handler.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "bridge_replies.h"
#include "zuril_plugin/plugin_request.h"
#include "zuril_plugin/response.h"

namespace tavra::zuril {
namespace {

using tavra::testing::kBadRequest;
using tavra::testing::kNoContent;
using tavra::testing::scriptAnswer;

// The answer to a GET with ID version, which adds a Value line to the status and charset lines.
const std::string kVersionAnswer =
    "PLUGIN/2.0 200 OK\r\nCharset: UTF-8\r\nValue: Tavra Zuril bridge/1.0\r\n\r\n";

// Answers with a poll that reports a fixed response and counts its calls.
struct Handler {
    // The poll's preset result, a script answer, used to check that a GET passes the poll's text
    // through unchanged.
    std::string pollAnswer = scriptAnswer("\\0hello\\e");
    int polls = 0;

    std::string operator()(std::string_view text) {
        return answerRequest(text.data(), static_cast<std::int64_t>(text.size()), [this] {
            ++polls;
            return pollAnswer;
        });
    }
};

TEST(Responses, WireBuildsEveryLineWithCrLf) {
    EXPECT_EQ(wire(204, "", ""), kNoContent);
    EXPECT_EQ(wire(400, "", ""), kBadRequest);
    EXPECT_EQ(wire(200, "Script", "\\0x"), scriptAnswer("\\0x"));
    // Status 500 carries the reason words Service Unavailable, the same as the 503 below.
    EXPECT_EQ(wire(500, "", ""), "PLUGIN/2.0 500 Service Unavailable\r\nCharset: UTF-8\r\n\r\n");
    // error() answers 503 and adds the given code as an X-Tavra-Error header line.
    EXPECT_EQ(error("zuril_bridge_unavailable"),
              "PLUGIN/2.0 503 Service Unavailable\r\nCharset: UTF-8\r\n"
              "X-Tavra-Error: zuril_bridge_unavailable\r\n\r\n");
}

TEST(RequestHandling, AnswersTheVersionAndUnknownIds) {
    // The method may be GET or NOTIFY, and the version may carry an M suffix. Header names match
    // in any case, and values lose tabs, spaces and ideographic spaces around them. Only a GET
    // gets the version text, and the id value compares case-sensitively.
    const struct {
        std::string request;
        std::string answer;
    } cases[] = {
        {"GET PLUGIN/2.0\r\nID: version\r\n\r\n", kVersionAnswer},
        {"GET PLUGIN/2.0M\r\nid:version\r\n\r\n", kVersionAnswer},
        {"GET PLUGIN/2.0\r\nId: \t version \u3000\r\n\r\n", kVersionAnswer},
        {"GET PLUGIN/2.0\r\niD: version\r\nCharset: Shift_JIS\r\nSender: x\r\n\r\n", kVersionAnswer},
        {"NOTIFY PLUGIN/2.0M\r\nID: version\r\n\r\n", kNoContent},
        {"NOTIFY PLUGIN/2.0\r\nID: version\r\n\r\n", kNoContent},
        {"GET PLUGIN/2.0\r\nID: Version\r\n\r\n", kNoContent},
        {"GET PLUGIN/2.0\r\nID: OnBoot\r\n\r\n", kNoContent},
        {"GET PLUGIN/2.0\r\nID: \r\n\r\n", kNoContent},
        {"GET PLUGIN/2.0\r\nID: onsecondchange\r\n\r\n", kNoContent},
    };
    // None of these cases reaches the poll: version is answered directly, and the other ids get
    // 204.
    for (const auto& c : cases) {
        Handler handler;
        EXPECT_EQ(handler(c.request), c.answer) << c.request;
        EXPECT_EQ(handler.polls, 0) << c.request;
    }
}

TEST(RequestHandling, RefusesEveryMalformedRequest) {
    // Each case must give 400. The request needs CRLF line ends, exactly one closing empty line,
    // an id header, GET or NOTIFY in upper case, and the version PLUGIN/2.0. Names need no blanks
    // around them and a colon after a non-empty name, no name may repeat in any case, and the text
    // must be strict UTF-8 without NUL.
    const std::string cases[] = {
        "GET PLUGIN/2.0\nID: version\n\n",                  // LF alone
        "GET PLUGIN/2.0\r\n\r\n",                           // no id
        "GET PLUGIN/2.0\r\nID: version\r\n\r\n\r\n",        // an empty header line
        "GET PLUGIN/2.0\r\nID: version\r\n",                // no closing empty line
        "GET PLUGIN/2.0\r\nID: version",                    // no line end at all
        "\r\n\r\n",                                         // two pieces
        "",                                                 //
        "GET PLUGIN/2.0 \r\nID: version\r\n\r\n",           // trailing blank
        "get PLUGIN/2.0\r\nID: version\r\n\r\n",            // method in lower case
        "GET PLUGIN/2.1\r\nID: version\r\n\r\n",
        "EXECUTE PLUGIN/2.0\r\nID: version\r\n\r\n",
        "GET SHIORI/3.0\r\nID: version\r\n\r\n",
        "GET PLUGIN/2.0\r\nID : version\r\n\r\n",           // name "id "
        "GET PLUGIN/2.0\r\n: version\r\nID: version\r\n\r\n",  // colon first
        "GET PLUGIN/2.0\r\nID version\r\n\r\n",             // no colon
        "GET PLUGIN/2.0\r\nID: version\r\nid: version\r\n\r\n",  // repeated name
        "GET PLUGIN/2.0\r\nX: 1\r\nx: 2\r\nID: version\r\n\r\n",
        std::string("GET PLUGIN/2.0\r\nID: vers\0ion\r\n\r\n", 33),  // NUL byte
        "GET PLUGIN/2.0\r\nID: version\xff\r\n\r\n",        // not UTF-8
        "GET PLUGIN/2.0\r\nID: \xed\xa0\x80\r\n\r\n",       // encoded surrogate
    };
    for (const std::string& request : cases) {
        Handler handler;
        EXPECT_EQ(handler(request), kBadRequest) << ::testing::PrintToString(request);
    }
}

TEST(RequestHandling, HeaderNamesAreLowerCasedAndValuesTrimmedBeforeComparison) {
    const std::string start = "GET PLUGIN/2.0\r\n";
    EXPECT_EQ(Handler()(start + "ID:version\r\n\r\n"), kVersionAnswer);
    // A colon inside the value stays part of it.
    EXPECT_EQ(Handler()(start + "ID: version:2\r\n\r\n"), kNoContent);
    // A lone CR or LF is no line end and is no white space either.
    EXPECT_EQ(Handler()(start + "ID: version\r\r\n\r\n"), kNoContent);
    // An LF without a CR leaves "version\nX: y" as one value, which is not "version".
    EXPECT_EQ(Handler()(start + "ID: version\nX: y\r\n\r\n"), kNoContent);
}

TEST(RequestHandling, NullPointerAndLengthsOutsideTheLimitAreRefused) {
    int polls = 0;
    const BridgePoll poll = [&] {
        ++polls;
        return std::string();
    };
    // A null pointer is refused even with length 0, and a negative length is refused before
    // anything is read; the poll never runs.
    EXPECT_EQ(answerRequest(nullptr, 0, poll), kBadRequest);
    const char* text = "GET PLUGIN/2.0\r\nID: version\r\n\r\n";
    EXPECT_EQ(answerRequest(text, -1, poll), kBadRequest);
    EXPECT_EQ(answerRequest(text, INT64_MIN, poll), kBadRequest);
    EXPECT_EQ(polls, 0);
}

TEST(RequestHandling, ExaminesARequestOfExactlyTheLimitAndRefusesOneByteMore) {
    const std::string head = "GET PLUGIN/2.0\r\nID: version\r\nX: ";
    const std::string tail = "\r\n\r\n";
    // Pads an X header with 'a' so that a still valid request is exactly kMaxRequestBytes long.
    std::string request = head + std::string(kMaxRequestBytes - head.size() - tail.size(), 'a') + tail;
    ASSERT_EQ(request.size(), kMaxRequestBytes);
    EXPECT_EQ(Handler()(request), kVersionAnswer);
    // One byte more is refused without being read: even a NUL in it does
    // not matter.
    request.insert(head.size(), 1, '\0');
    // The NUL lands inside the padding, so only the length can have caused the 400.
    EXPECT_EQ(Handler()(request), kBadRequest);
}

TEST(RequestHandling, SecondChangePollsOnceAndNotifyDropsOnlyTheScript) {
    Handler get;
    EXPECT_EQ(get(tavra::testing::kSecondChangeGet), get.pollAnswer);
    EXPECT_EQ(get.polls, 1);

    Handler notify;
    EXPECT_EQ(notify(tavra::testing::kSecondChangeNotify), kNoContent);
    // A NOTIFY still polls once, so the change is tracked, but it answers 204 in place of the
    // script.
    EXPECT_EQ(notify.polls, 1);

    Handler failing;
    failing.pollAnswer = error(kBridgeUnavailable);
    // An error answer from the poll comes back unchanged for a NOTIFY as well as a GET.
    EXPECT_EQ(failing(tavra::testing::kSecondChangeNotify), error(kBridgeUnavailable));
    EXPECT_EQ(failing(tavra::testing::kSecondChangeGet), error(kBridgeUnavailable));
}

// Whatever the poll throws, a standard exception or an int, the handler answers 503 with
// zuril_native_failure rather than letting it escape.
TEST(RequestHandling, AnExceptionFromThePollAnswersTheNativeFailure) {
    const std::string text = tavra::testing::kSecondChangeGet;
    for (const BridgePoll& poll : std::initializer_list<BridgePoll>{
             []() -> std::string { throw std::runtime_error("boom"); },
             []() -> std::string { throw 42; },
         }) {
        EXPECT_EQ(answerRequest(text.data(), static_cast<std::int64_t>(text.size()), poll),
                  "PLUGIN/2.0 503 Service Unavailable\r\nCharset: UTF-8\r\n"
                  "X-Tavra-Error: zuril_native_failure\r\n\r\n");
    }
}

}  // namespace
}  // namespace tavra::zuril
