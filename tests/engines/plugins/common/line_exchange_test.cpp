/*
 * Exercises LineExchange, which sends one JSON line to a child and reads one JSON line back,
 * against a program whose behaviour each request chooses through header lines. The covered cases
 * are replies that arrive in bursts, a child that dies or stalls, replies that are not JSON, size
 * limits on both directions, and host operation callbacks with their count limit. They also
 * include writing to a child that has gone, and a reader fed in 4 KiB pieces. Bytes read past one
 * reply stay in pending() and become the start of the next reply.
 */
#include "common/line_exchange.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "base/no_sigpipe_write.h"
#include "base/unique_fd.h"

#include "exchange_fixture.h"
#include "support/process_state.h"

namespace {

using namespace tavra::testing;
using nlohmann::json;
using tavra::plugins::Deadline;
using tavra::plugins::HostOperationHandler;
using tavra::plugins::LineExchange;

using LineExchangeTest = EngineFixture;

// Reads the Value header from the message the program echoes back in "wire".
std::string valueOf(const json& reply) {
    return headerValue(reply.at("wire").get<std::string>(), "Value");
}

TEST_F(LineExchangeTest, OneLineOutOneReplyBack) {
    LineExchange exchange(kHostOperationProfile);
    const json reply = transact(exchange, {{"ID", "hello"}});
    EXPECT_TRUE(reply.at("ok").get<bool>());
    EXPECT_EQ(valueOf(reply), "hello");
    EXPECT_TRUE(exchange.pending().empty());
}

TEST_F(LineExchangeTest, ASecondLineInTheSameBurstIsTheNextReply) {
    LineExchange exchange(kHostOperationProfile);
    // X-Burst makes the program write two lines at once. The second stays pending and answers the
    // next transact, so every later reply lags one request behind, and "third" gets "second".
    EXPECT_EQ(valueOf(transact(exchange, {{"ID", "first"}, {"X-Burst", "1"}})), "first");
    EXPECT_NE(exchange.pending().find("second"), std::string::npos);
    EXPECT_EQ(valueOf(transact(exchange, {{"ID", "third"}})), "second");
    EXPECT_EQ(valueOf(transact(exchange, {{"ID", "fourth"}})), "third");
}

TEST_F(LineExchangeTest, FailuresOfTheChildHaveTheirOwnTexts) {
    const struct {
        const char* header;
        const char* value;
        std::chrono::milliseconds timeout;
        const char* error;
    } cases[] = {
        // Noticed at once, long before the deadline.
        {"X-Die", "1", std::chrono::seconds(60), "helper exited"},
        {"X-Stall", "1", std::chrono::milliseconds(300), "helper timeout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        TemporaryFolder folder;
        // A fresh child per case replaces the fixture's child, since each case leaves its child
        // dead or stalled.
        child = tavra::plugins::EngineChild::start(programs::standInEngine(), folder.path(),
                                                   "spawn helper failed");
        LineExchange exchange(kHostOperationProfile);
        EXPECT_EQ(errorOf([&] { transact(exchange, {{c.header, c.value}}, c.timeout); }), c.error);
    }
}

TEST_F(LineExchangeTest, ALineThatIsNotJsonFailsAndIsConsumed) {
    LineExchange exchange(kHostOperationProfile);
    // "{} trailing" fails as well, so the whole line must be one JSON value. The next transact
    // still gets its own reply, which shows the bad line was removed from pending.
    EXPECT_THROW(transact(exchange, {{"X-Reply", "not json"}}), json::parse_error);
    EXPECT_THROW(transact(exchange, {{"X-Reply", "{} trailing"}}), json::parse_error);
    EXPECT_EQ(valueOf(transact(exchange, {{"ID", "after"}})), "after");
}

TEST_F(LineExchangeTest, RepliesOfAnyJsonValueAreHandedBack) {
    LineExchange exchange(kHostOperationProfile);
    // The trailing carriage return is JSON whitespace and parses. Arrays and numbers come back
    // unchanged; no object is required.
    EXPECT_EQ(transact(exchange, {{"X-Reply", "[1,2]\r"}}), json::array({1, 2}));
    EXPECT_EQ(transact(exchange, {{"X-Reply", "42"}}), json(42));
}

// {"w":"..."} plus the newline, `size` bytes in all.
json lineOfSize(std::size_t size) {
    // {"w":""} is 8 bytes and the newline adds one, hence size minus 9 letters. For example,
    // 4,194,304 gives 4,194,295 letters.
    return {{"w", std::string(size - 9, 'a')}};
}

TEST(LineExchangeEncode, LinesUpToTheLimitPassAndNothingIsWrittenForOthers) {
    LineExchange exchange(kHostOperationProfile);
    // The limit counts the newline, so a line of exactly 4,194,304 bytes passes and one more byte
    // fails.
    EXPECT_EQ(exchange.encode(lineOfSize(4'194'304)).size(), 4'194'304u);
    EXPECT_EQ(errorOf([&] { exchange.encode(lineOfSize(4'194'305)); }), "request too large");
    // A lone 0xff byte is not valid UTF-8, so serializing it raises nlohmann's type_error before
    // any size check.
    EXPECT_THROW(exchange.encode({{"wire", "\xff"}}), json::type_error);
    LineExchange plain(kPlainProfile);
    // The plain profile has its own limit of 25,165,824 bytes and its own error text.
    EXPECT_EQ(errorOf([&] { plain.encode(lineOfSize(25'165'825)); }), "oversize request");
}

TEST_F(LineExchangeTest, AReplyMayFillTheReadBufferToItsLimitButNoMore) {
    LineExchange exchange(kHostOperationProfile);
    // Although the profile's limit is 4,194,304, the boundary falls one byte lower: 4,194,303
    // passes and 4,194,304 is refused.
    EXPECT_TRUE(transact(exchange, {{"X-Reply-Size", "4194303"}}).at("ok").get<bool>());
    EXPECT_EQ(errorOf([&] {
                  transact(exchange, {{"X-Reply-Size", "4194304"}});
              }),
              "helper response too large");
}

TEST_F(LineExchangeTest, HostOperationsAreAnsweredUntilTheLimit) {
    const std::string operation = R"(1 {"host_op":"test","params":{}})";
    const struct {
        int count;
        const char* error;
    } cases[] = {{255, ""}, {256, "host callback limit exceeded"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        LineExchange exchange(kHostOperationProfile);
        int answered = 0;
        const HostOperationHandler handler = [&](const json& line) {
            EXPECT_EQ(line.at("host_op"), "test");
            ++answered;
            return json{{"ok", true}, {"n", answered}};
        };
        // Replaces the leading "1" with the count, for example "255 {...}", which asks the program
        // to send that operation 255 times.
        const std::string ops = std::to_string(c.count) + operation.substr(1);
        std::string error = errorOf([&] {
            const json reply =
                transact(exchange, {{"X-Host-Ops", ops}}, std::chrono::seconds(30), &handler);
            const json answers =
                json::parse(headerValue(reply.at("wire").get<std::string>(), "Host-Answers"));
            // On success, the program echoes every answer it received in Host-Answers, in order,
            // and the last one carries the final count.
            EXPECT_EQ(answers.size(), static_cast<std::size_t>(c.count));
            EXPECT_EQ(answers.back().at("n"), c.count);
        });
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(answered, c.count);
    }
}

TEST_F(LineExchangeTest, WithoutAHandlerAHostOperationLineIsTheReply) {
    LineExchange exchange(kPlainProfile);
    // The plain profile has no host operations and no handler is passed, so the operation line is
    // returned as the reply instead of being answered.
    const json reply = transact(exchange, {{"X-Host-Op", R"({"host_op":"fmo","params":{}})"}});
    EXPECT_EQ(reply.at("host_op"), "fmo");
}

TEST_F(LineExchangeTest, WritingToAChildThatHasGoneFailsWithoutASignal) {
    LineExchange exchange(kHostOperationProfile);
    transact(exchange, {{"X-Exit-After-Reply", "1"}});
    ASSERT_TRUE(awaitExit(child.pid()));
    // The write fails with its own text rather than killing the process with SIGPIPE.
    EXPECT_EQ(errorOf([&] { transact(exchange, {{"ID", "x"}}); }), "helper write failed");
    sigset_t pending;
    // No SIGPIPE is waiting either, so none was raised while blocked.
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

// A pipe whose write end a thread of its own fills with `bytes` in pieces of
// 4 KiB, the size the exchange reads, and then closes. A reader that stops
// early ends the writing with a broken pipe, never with the signal.
class PiecewiseWriter {
public:
    // O_CLOEXEC keeps both ends out of any program the tests spawn meanwhile.
    explicit PiecewiseWriter(std::string bytes) : bytes_(std::move(bytes)) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        readEnd_.reset(ends[0]);
        writeEnd_.reset(ends[1]);
        thread_ = std::thread([this] {
            constexpr std::size_t kPiece = 4096;
            for (std::string_view rest = bytes_; !rest.empty();) {
                const ssize_t written = tavra::base::writeWithoutSigpipe(
                    writeEnd_.get(), rest.data(), std::min(rest.size(), kPiece));
                // A broken or failed write ends the loop, and the write end is still closed so the
                // reader sees end of file.
                if (written <= 0) break;
                rest.remove_prefix(static_cast<std::size_t>(written));
            }
            // Closing the write end gives the reader end of file once the bytes are used up.
            writeEnd_.reset();
        });
    }
    // Closing the reading end first turns a blocked write into EPIPE. Joining first could wait
    // forever on a writer whose bytes nobody reads.
    ~PiecewiseWriter() {
        readEnd_.reset();
        thread_.join();
    }

    int readEnd() const { return readEnd_.get(); }

    // Whatever is still in the pipe, up to its end.
    std::string rest() const {
        std::string all;
        char buffer[65536];
        // Each read blocks until the writer closes its end, so this returns only after the thread
        // has written everything.
        for (ssize_t count; (count = read(readEnd_.get(), buffer, sizeof buffer)) > 0;)
            all.append(buffer, static_cast<std::size_t>(count));
        return all;
    }

private:
    std::string bytes_;
    tavra::base::UniqueFd readEnd_;
    tavra::base::UniqueFd writeEnd_;
    std::thread thread_;
};

TEST(LineExchangeReader, ALongLineReadInPiecesComesWholeAndWhatFollowsIsKept) {
    // Lengths around the size of one read, and lines of many reads.
    const std::size_t lengths[] = {0, 1, 4095, 4096, 4097, 3 * 4096, (1 << 20) + 5, 20 << 20};
    for (const std::size_t length : lengths) {
        SCOPED_TRACE(length);
        std::string line(length, 'l');
        // A letter every 4,093 bytes makes pieces differ, so a piece lost or repeated at a
        // 4,096-byte boundary changes the line.
        for (std::size_t i = 0; i < length; i += 4093) line[i] = static_cast<char>('a' + i % 26);
        const PiecewiseWriter writer(line + "\nsecond\npartial");
        LineExchange exchange(kPlainProfile);
        const Deadline deadline = Deadline::after(std::chrono::seconds(30));
        // EXPECT_TRUE keeps a failure from printing lines of up to 20 MiB.
        EXPECT_TRUE(exchange.takeLine(writer.readEnd(), deadline) == line);
        EXPECT_EQ(exchange.takeLine(writer.readEnd(), deadline), "second");
        // What was read past the second line stays for the next exchange.
        EXPECT_EQ(std::string(exchange.pending()) + writer.rest(), "partial");
    }
}

TEST_F(LineExchangeTest, NoTimeLeftIsATimeoutBeforeAnythingIsWritten) {
    LineExchange exchange(kHostOperationProfile);
    EXPECT_EQ(errorOf([&] {
                  transact(exchange, {{"ID", "late"}}, std::chrono::milliseconds(0));
              }),
              "helper timeout");
    // "next" comes back rather than "late", which shows the timed-out request was never written.
    EXPECT_EQ(valueOf(transact(exchange, {{"ID", "next"}})), "next");
}

}  // namespace
