// Lines cut from bytes that arrive in pieces of any size: nothing lost,
// nothing taken twice, and a line split across reads comes whole.
#include "base/line_buffer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using tavra::base::LineBuffer;

// Feeds `bytes` in pieces of `piece` bytes and takes every line after each.
std::vector<std::string> linesOf(const std::string& bytes, size_t piece, LineBuffer& buffer) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        buffer.append(std::string_view(bytes).substr(at, piece));
        while (std::optional<std::string> line = buffer.takeLine())
            lines.push_back(*line);
    }
    return lines;
}

TEST(LineBuffer, LinesComeWholeWhateverTheReadsAndWhatFollowsIsKept) {
    const std::string bytes = "first\n\nthird line\r\n" + std::string(10000, 'x') + "\npart";
    const std::vector<std::string> expected = {"first", "", "third line\r",
                                               std::string(10000, 'x')};
    for (size_t piece : {size_t{1}, size_t{3}, size_t{4096}, bytes.size()}) {
        LineBuffer buffer;
        EXPECT_EQ(linesOf(bytes, piece, buffer), expected) << piece;
        EXPECT_EQ(buffer.pending(), "part") << piece;
        EXPECT_FALSE(buffer.takeLine()) << piece;
        buffer.append("s\n");
        EXPECT_EQ(buffer.takeLine(), "parts") << piece;
        EXPECT_TRUE(buffer.pending().empty()) << piece;
    }
}

TEST(LineBuffer, ClearDropsWhatWasNotTaken) {
    LineBuffer buffer;
    buffer.append("a\nhalf");
    EXPECT_EQ(buffer.takeLine(), "a");
    EXPECT_FALSE(buffer.takeLine());
    buffer.clear();
    EXPECT_TRUE(buffer.pending().empty());
    buffer.append("new\n");
    EXPECT_EQ(buffer.takeLine(), "new");
}

}  // namespace
