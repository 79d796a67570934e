// orlek_helper's buffered reading of command lines.

#include "orlek_helper/command_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using tavra::orlek_helper::CommandReader;

// The lines (and the result that ended the reading) that a reader with this
// limit takes from bytes written into a pipe in pieces of `piece` bytes.
struct Reading {
    std::vector<std::string> lines;
    bool overlong = false;
};

// The writer runs on its own thread because the pipe holds less than the larger inputs, and
// writing them all first would block before anything is read.
Reading readAll(const std::string& bytes, std::size_t limit, std::size_t piece) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    std::thread writer([&] {
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            const std::size_t size = std::min(piece, bytes.size() - at);
            // A short or failed write stops the writer, which still closes its end so the reader
            // sees end of input.
            if (write(ends[1], bytes.data() + at, size) != static_cast<ssize_t>(size)) break;
        }
        close(ends[1]);
    });
    Reading reading;
    CommandReader reader(ends[0], limit);
    std::string line;
    for (;;) {
        if (reader.next(line) == CommandReader::Result::overlong) {
            reading.overlong = true;
            break;
        }
        // An empty line and the end of input both leave line empty, so either ends the loop.
        if (line.empty()) break;
        reading.lines.push_back(line);
    }
    // Whatever the reader left is drained, so the writer never meets a
    // closed pipe.
    char rest[4096];
    while (read(ends[0], rest, sizeof rest) > 0) {
    }
    close(ends[0]);
    writer.join();
    return reading;
}

TEST(CommandReader, LinesComeOutWhateverPiecesTheyArriveIn) {
    const std::string input = "first\nsecond line\r\n\x01\x02\nlast without newline";
    const std::vector<std::string> expected = {"first", "second line\r", "\x01\x02",
                                               "last without newline"};
    // Piece sizes run from one byte to more than the whole input, so lines are split across reads
    // or arrive together; the "\r" is kept and the last line needs no newline.
    for (const std::size_t piece : {1u, 2u, 7u, 4096u, 100000u}) {
        SCOPED_TRACE(piece);
        const Reading reading = readAll(input, 64, piece);
        EXPECT_EQ(reading.lines, expected);
        EXPECT_FALSE(reading.overlong);
    }
}

TEST(CommandReader, AnEmptyLineEndsTheReadingAsTheEndOfInputDoes) {
    EXPECT_EQ(readAll("one\n\ntwo\n", 64, 3).lines, std::vector<std::string>{"one"});
    EXPECT_TRUE(readAll("", 64, 1).lines.empty());
}

TEST(CommandReader, ALineMayHoldTheLimitBeforeItsNewlineButNotOneByteMore) {
    const std::string longest(10, 'x');
    for (const std::size_t piece : {1u, 3u, 4096u}) {
        SCOPED_TRACE(piece);
        // With limit 10, ten bytes before the newline fit, and so does a last line of ten bytes
        // that ends with the input; eleven bytes make the reader report overlong after the lines
        // before it.
        const Reading fits = readAll(longest + "\n" + longest, 10, piece);
        EXPECT_EQ(fits.lines, (std::vector<std::string>{longest, longest}));
        EXPECT_FALSE(fits.overlong);
        const Reading over = readAll("ok\n" + longest + "y\n", 10, piece);
        EXPECT_EQ(over.lines, std::vector<std::string>{"ok"});
        EXPECT_TRUE(over.overlong);
    }
}

TEST(CommandReader, ALineOfSeveralMebibytesIsTakenWhole) {
    std::string line(6 * 1024 * 1024, 'a');
    line[12345] = 'b';
    // The limit of 25'165'824 bytes (24 MiB) is well above the 6 MiB line, which arrives in 1 MiB
    // pieces; the one "b" shows the pieces are joined in order.
    const Reading reading = readAll(line + "\nnext\n", 25'165'824, 1 << 20);
    ASSERT_EQ(reading.lines.size(), 2u);
    EXPECT_EQ(reading.lines[0], line);
    EXPECT_EQ(reading.lines[1], "next");
}

}  // namespace
