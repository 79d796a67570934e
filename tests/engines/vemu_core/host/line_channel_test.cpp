/*
 * Checks LineChannel against real pipes. The fixture makes an input pipe and an output pipe. A
 * background thread writes the test's bytes into the input and then closes it. The channel is
 * built on the input's read end and the output's write end. readLine splits on '\n' only, keeps a
 * '\r', returns a last line that has no newline, and then gives nullopt at end of input. writeLine
 * adds one newline per call. TearDown joins the writer before it closes any descriptor.
 */
#include "host/line_channel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace {

// A channel reading what the test wrote into a pipe beforehand, and writing
// into a second pipe the test reads back.
class LineChannelTest : public ::testing::Test {
protected:
    // Index 0 is the read end and 1 the write end, as ::pipe fills them. -1 marks an end that is
    // already closed, so TearDown skips it.
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};

    void SetUp() override {
        ASSERT_EQ(::pipe(in), 0);
        ASSERT_EQ(::pipe(out), 0);
    }
    void TearDown() override {
        // Join first, because the writer thread uses in[1] until it finishes.
        if (writer.joinable()) writer.join();
        for (int fd : {in[0], in[1], out[0], out[1]})
            if (fd >= 0) ::close(fd);
    }

    // Writes the input from a thread of its own, so that inputs larger than
    // the pipe's buffer do not block the test.
    void feedAndClose(std::string bytes) {
        writer = std::thread([this, bytes = std::move(bytes)] {
            size_t done = 0;
            while (done < bytes.size()) {
                const ssize_t n = ::write(in[1], bytes.data() + done, bytes.size() - done);
                // A write error or a zero count stops the loop. The write end is still closed
                // below, so the channel sees end of input instead of waiting.
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
            ::close(in[1]);
            // Marking the end closed keeps TearDown from closing the same descriptor a second
            // time.
            in[1] = -1;
        });
    }

    std::thread writer;
};

TEST_F(LineChannelTest, LinesKeepTheirCarriageReturnAndTheLastNeedsNoNewline) {
    feedAndClose("first\nsecond\r\n\nlast");
    LineChannel channel(in[0], out[1]);
    EXPECT_EQ(channel.readLine(), std::optional<std::string>("first"));
    EXPECT_EQ(channel.readLine(), std::optional<std::string>("second\r"));
    EXPECT_EQ(channel.readLine(), std::optional<std::string>(""));
    EXPECT_EQ(channel.readLine(), std::optional<std::string>("last"));
    // End of input is reported again on every later call, not only once.
    EXPECT_EQ(channel.readLine(), std::nullopt);
    EXPECT_EQ(channel.readLine(), std::nullopt);
}

TEST_F(LineChannelTest, LongLinesArriveWholeAcrossReads) {
    // 3 * 65536 + 17 = 196625 bytes, larger than a typical 64 KiB pipe buffer. The writer must
    // block partway, so the line reaches the channel in parts.
    const std::string longLine(3 * 65536 + 17, 'x');
    feedAndClose(longLine + "\nnext\n");
    LineChannel channel(in[0], out[1]);
    EXPECT_EQ(channel.readLine(), std::optional<std::string>(longLine));
    EXPECT_EQ(channel.readLine(), std::optional<std::string>("next"));
    EXPECT_EQ(channel.readLine(), std::nullopt);
}

TEST_F(LineChannelTest, WritesEachLineWholeWithItsNewline) {
    // Empty input is fed only so the writer thread exists and closes in[1]. This test reads
    // nothing.
    feedAndClose("");
    LineChannel channel(in[0], out[1]);
    channel.writeLine(R"({"ok":true})");
    channel.writeLine("");
    ::close(out[1]);
    out[1] = -1;
    std::string written;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
        written.append(buffer, static_cast<size_t>(n));
    // Two calls give two newlines: the JSON text followed by '\n', then the empty line as a lone
    // '\n'.
    EXPECT_EQ(written, "{\"ok\":true}\n\n");
}

}  // namespace
