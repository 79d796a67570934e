// TavraOrlekPlugin's requests through orlek_helper and the stand-in engine:
// the bytes both ways, the null responses and which of them stop the helper.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "orlek_bundle.h"
#include "support/process_state.h"

namespace {

using namespace tavra::testing;

const std::string kEcho = "PLUGIN/2.0 200 OK\r\n\r\n";

class OrlekPluginRequest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plugin.load());
        // Remembered so that expectHelperKept can check that later steps left this same helper
        // running.
        helper = bundle.helperPid();
    }

    // The helper of the load still runs and still answers.
    void expectHelperKept() {
        EXPECT_EQ(bundle.helperPid(), helper);
        EXPECT_EQ(plugin.request(asking("plain")), kEcho + asking("plain"));
    }

    std::size_t engineRequests() const {
        const std::string log = bundle.payloadFile("engine.log");
        std::size_t count = 0;
        // Starting each search at at + 1 finds the next "request " without counting the same one
        // twice.
        for (std::size_t at = log.find("request "); at != std::string::npos;
             at = log.find("request ", at + 1)) {
            ++count;
        }
        return count;
    }

    OrlekBundle bundle;
    OrlekPlugin plugin{bundle};
    pid_t helper = -1;
};

TEST_F(OrlekPluginRequest, EveryByteValueTravelsBothWaysUnchanged) {
    std::string request = "NOTIFY PLUGIN/2.0\r\nID: bytes\r\n\r\n";
    for (int value = 0; value < 256; ++value)
        request.push_back(static_cast<char>(value));
    EXPECT_EQ(plugin.request(request), kEcho + request);
    // request.bin holds what the engine received, which shows the bytes arrived unchanged.
    EXPECT_EQ(bundle.payloadFile("request.bin"), request);
}

TEST_F(OrlekPluginRequest, APlugin20MRequestReachesTheEngineAsPlugin20AndAnswersPassUnchanged) {
    const std::string request = "GET PLUGIN/2.0M\r\nX-Answer: m-answer\r\n\r\n";
    const std::string engineSees = "GET PLUGIN/2.0\r\nX-Answer: m-answer\r\n\r\n";
    // The engine sees PLUGIN/2.0, while the response status line carries PLUGIN/2.0M and the
    // echoed body stays as the engine saw it.
    EXPECT_EQ(plugin.request(request), "PLUGIN/2.0M 200 OK\r\n\r\n" + engineSees);
    EXPECT_EQ(bundle.payloadFile("request.bin"), engineSees);
}

TEST_F(OrlekPluginRequest, TheResponseIsFollowedByANulAndHeldUntilTheUnload) {
    long length = -1;
    const std::string request = asking("plain");
    const char* response =
        plugin.library().requestRaw(request.data(), static_cast<long>(request.size()), &length);
    ASSERT_NE(response, nullptr);
    ASSERT_EQ(std::string(response, static_cast<std::size_t>(length)), kEcho + request);
    // The byte after the reported length is a NUL, so the response can also be read as a C string.
    EXPECT_EQ(response[length], '\0');
    plugin.library().unload();
    // The bytes differ after the unload, which shows the buffer was held until then and released
    // by it.
    EXPECT_NE(std::string(response, static_cast<std::size_t>(length)), kEcho + request);
}

TEST_F(OrlekPluginRequest, RequestsOutOfBoundsAreRefusedWithoutTouchingTheHelper) {
    const std::string text = asking("plain");
    const struct {
        const char* name;
        const char* request;
        long length;
    } cases[] = {
        {"empty", text.data(), 0},
        {"negative length", text.data(), -1},
        {"over 8 MiB", text.data(), 8'388'609},
        {"null request", nullptr, 5},
    };
    // The length must lie in 1 through 8'388'608 and the text must not be null; each refusal still
    // sets the length to 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        long length = 99;
        EXPECT_EQ(plugin.library().requestRaw(c.request, c.length, &length), nullptr);
        EXPECT_EQ(length, 0);
    }
    // A null length pointer is refused as well.
    EXPECT_EQ(plugin.library().requestRaw(text.data(), static_cast<long>(text.size()), nullptr),
              nullptr);
    // None of the refused calls reached the engine.
    EXPECT_EQ(engineRequests(), 0u);
    expectHelperKept();
}

TEST_F(OrlekPluginRequest, ARequestOf8MiBIsSent) {
    // size=64 asks the engine for a 64-byte answer; the request is padded to exactly 8'388'608
    // bytes, the largest that is accepted.
    std::string request = asking("size=64");
    request.resize(8'388'608, 'r');
    std::string answer = kEcho;
    // The expected answer is kEcho padded with 'x' up to 64 bytes.
    answer.resize(64, 'x');
    EXPECT_EQ(plugin.request(request), answer);
    EXPECT_NE(bundle.payloadFile("engine.log").find("request 8388608\n"), std::string::npos);
}

TEST_F(OrlekPluginRequest, RefusalsByHelperOrEngineGiveNullAndKeepTheHelper) {
    // Each of these answer modes or malformed requests gives null, and after each one the same
    // helper still answers.
    const std::string refused[] = {
        asking("null"),  asking("empty"),          asking("bad-start"), asking("size=8388609"),
        asking("throw"), "GET PLUGIN/3.0\r\n\r\n", "GET PLUGIN/2.0M",
    };
    for (const std::string& request : refused) {
        SCOPED_TRACE(request);
        EXPECT_EQ(plugin.request(request), std::nullopt);
        expectHelperKept();
    }
}

TEST_F(OrlekPluginRequest, EngineOutputOnStandardOutputNeverReachesTheResponses) {
    // In this mode the engine writes to standard output, yet the response must still be the plain
    // echo.
    EXPECT_EQ(plugin.request(asking("stdout")), kEcho + asking("stdout"));
    expectHelperKept();
}

TEST_F(OrlekPluginRequest, AHelperThatDiesDuringARequestIsStoppedUntilTheNextLoad) {
    // In exit mode the helper dies mid-request; later requests get null until a load starts a
    // fresh helper.
    EXPECT_EQ(plugin.request(asking("exit")), std::nullopt);
    EXPECT_TRUE(isGone(helper));
    EXPECT_EQ(plugin.request(asking("plain")), std::nullopt);
    ASSERT_TRUE(plugin.load());
    EXPECT_EQ(plugin.request(asking("plain")), kEcho + asking("plain"));
}

// Each call's own result is its length; the bytes may already belong to
// another thread's request, as the response lives only until the next one.
// Interleaved exchanges would garble the lines and stop the helper.
TEST_F(OrlekPluginRequest, ConcurrentRequestsAreServedOneAtATime) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 25;
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const std::string request = "GET PLUGIN/2.0\r\nID: " + std::to_string(t) + "\r\n\r\n";
            for (int round = 0; round < kRounds; ++round) {
                long length = -1;
                const char* response = plugin.library().requestRaw(
                    request.data(), static_cast<long>(request.size()), &length);
                // Four threads of 25 rounds make 100 requests; a null response or a length other
                // than kEcho plus the request counts as a failure for that thread.
                if (response == nullptr || length != static_cast<long>((kEcho + request).size())) {
                    ++failures[t];
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Per-thread counts make a failing thread visible in the failure message.
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
    // The helper still answers after all the rounds, so no exchange stopped it.
    expectHelperKept();
}

}  // namespace
