// The exports of the built bundle: response texts, the memory rules of the
// request export, threads, and the resets of load and unload.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "zuril_plugin_fixture.h"

namespace tavra::testing {
namespace {

using nlohmann::json;

// Header lines end in CRLF, and a blank line closes the request; the tests below change one part
// of this form at a time.
const std::string kVersionRequest = "GET PLUGIN/2.0\r\nID: version\r\n\r\n";
const std::string kVersionAnswer =
    "PLUGIN/2.0 200 OK\r\nCharset: UTF-8\r\nValue: Tavra Zuril bridge/1.0\r\n\r\n";

using ZurilExports = ZurilPluginTest;

// Only the exact GET method with the exact lowercase ID gets the version answer. A NOTIFY method
// or an ID in another case gets no content. A space before the colon or bare LF line endings make
// the request malformed. None of these requests reach the bridge.
TEST_F(ZurilExports, AnswersVersionOtherIdsAndMalformedRequests) {
    EXPECT_EQ(plugin.request(kVersionRequest), kVersionAnswer);
    EXPECT_EQ(plugin.request("NOTIFY PLUGIN/2.0M\r\nID: version\r\n\r\n"), kNoContent);
    EXPECT_EQ(plugin.request("GET PLUGIN/2.0\r\nID: Version\r\n\r\n"), kNoContent);
    EXPECT_EQ(plugin.request("GET PLUGIN/2.0\r\nID : version\r\n\r\n"), kBadRequest);
    EXPECT_EQ(plugin.request("GET PLUGIN/2.0\nID: version\n\n"), kBadRequest);
    EXPECT_TRUE(bridge.queries().empty());
}

// Without an out-length, the export returns null even for a valid request. A null request or a
// negative length still gets a bad-request answer, and its length is written.
TEST_F(ZurilExports, ANullOutLengthGetsNullAndANullRequestAnswers400) {
    EXPECT_EQ(plugin.requestRaw(kVersionRequest.data(), static_cast<long>(kVersionRequest.size()), nullptr),
              nullptr);
    long length = -1;
    const char* response = plugin.requestRaw(nullptr, 10, &length);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(std::string(response, static_cast<std::size_t>(length)), kBadRequest);
    response = plugin.requestRaw(kVersionRequest.data(), -1, &length);
    EXPECT_EQ(std::string(response, static_cast<std::size_t>(length)), kBadRequest);
}

TEST_F(ZurilExports, TheLengthLimitIsOneMebibyte) {
    const std::string head = "GET PLUGIN/2.0\r\nID: version\r\nX: ";
    // The whole request is exactly 1,048,576 bytes: the head, plus 1,048,576 minus the head size
    // minus 4 filler bytes, plus the closing four bytes. Inserting one more filler byte makes it
    // 1,048,577 bytes, and the answer becomes bad request.
    std::string request = head + std::string(1'048'576 - head.size() - 4, 'a') + "\r\n\r\n";
    EXPECT_EQ(plugin.request(request), kVersionAnswer);
    request.insert(head.size(), "a");
    EXPECT_EQ(plugin.request(request), kBadRequest);
}

TEST_F(ZurilExports, EachThreadKeepsItsOwnResponseUntilItsNextRequest) {
    long length = 0;
    const char* first = plugin.requestRaw(kVersionRequest.data(), static_cast<long>(kVersionRequest.size()), &length);
    ASSERT_EQ(static_cast<std::size_t>(length), kVersionAnswer.size());
    EXPECT_EQ(std::string(first, static_cast<std::size_t>(length)), kVersionAnswer);
    // The buffer holds a NUL one past the reported length, so it can also be read as a C string.
    EXPECT_EQ(first[length], '\0');

    // Another thread's requests leave this thread's response intact.
    const char* other = nullptr;
    // The spawned thread gets a buffer of its own, so its request neither moves nor overwrites the
    // first thread's response.
    std::thread([&] {
        long otherLength = 0;
        const std::string request = "GET PLUGIN/2.0\r\nID: other\r\n\r\n";
        other = plugin.requestRaw(request.data(), static_cast<long>(request.size()), &otherLength);
        EXPECT_EQ(std::string(other, static_cast<std::size_t>(otherLength)), kNoContent);
    }).join();
    EXPECT_NE(other, first);
    EXPECT_EQ(std::string(first, static_cast<std::size_t>(length)), kVersionAnswer);

    // The same thread's next request replaces it.
    const std::string bad = "x";
    // A one-byte request is malformed. Its answer lands in this thread's buffer, again
    // NUL-terminated.
    const char* second = plugin.requestRaw(bad.data(), 1, &length);
    EXPECT_EQ(std::string(second, static_cast<std::size_t>(length)), kBadRequest);
    EXPECT_EQ(second[length], '\0');
}

TEST_F(ZurilExports, ConcurrentRequestsFromManyThreadsAllGetWholeAnswers) {
    constexpr int kThreads = 8;
    constexpr int kRequests = 50;
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRequests; ++i) {
                // Threads where t + i is even send the version ID, so at each step neighbouring
                // threads send different requests.
                const bool version = (t + i) % 2 == 0;
                const std::string answer =
                    plugin.request(version ? kVersionRequest : "GET PLUGIN/2.0\r\nID: other\r\n\r\n");
                // Mismatches are counted atomically and checked once, after all threads have
                // joined.
                if (answer != (version ? kVersionAnswer : kNoContent)) ++wrong;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(ZurilExports, LoadAndUnloadReturnTheTrackingToItsStart) {
    const json a = json::array({playerInstance("p", "play", "a.mid")});
    const json b = json::array({playerInstance("p", "play", "b.mid")});
    const json c = json::array({playerInstance("p", "play", "c.mid")});
    // The first snapshot after load is only recorded, so the poll gives no content.
    EXPECT_EQ(pollWith(a), kNoContent);
    plugin.unload();
    EXPECT_EQ(pollWith(b), kNoContent);  // only recorded again
    // Reloading resets the tracking, so snapshot c is recorded as a fresh start. The later change
    // from c to a then yields a script answer.
    EXPECT_EQ(plugin.load(bundle.folder()), 1);
    EXPECT_EQ(pollWith(c), kNoContent);
    EXPECT_EQ(pollWith(a), scriptAnswer("\\0\\s[0]Song\\n\\e"));
}

}  // namespace
}  // namespace tavra::testing
