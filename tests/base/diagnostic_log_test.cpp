#include "base/diagnostic_log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

// A line is gathered in the builder and written when it ends; whatever its
// length and however its pieces fall, the text arrives whole and in order.
TEST(DiagnosticLine, PiecesOfAnyLengthArriveWholeAndInOrder) {
    const std::string longPiece(1000, 'x');
    std::string expected;
    DiagnosticCapture capture;
    {
        DiagnosticLine line;
        for (int i = 0; i < 60; ++i) {  // small pieces past the gathering space
            line << "ab" << i;
            expected += "ab" + std::to_string(i);
        }
        line << longPiece << ' ' << std::string_view("tail");
        expected += longPiece + " tail";
    }
    expected += '\n';
    writeDiagnosticLine("next");
    { DiagnosticLine() << std::string(255, 'y') << int64_t{-42}; }
    expected += "next\n" + std::string(255, 'y') + "-42\n";
    { DiagnosticLine(); }
    expected += "\n";
    EXPECT_EQ(capture.lines(), expected);
}

TEST(DiagnosticLine, NumbersAtTheirLimits) {
    struct Case {
        int64_t signedNumber;
        uint64_t unsignedNumber;
        int32_t small;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, 0, "0 0 0"},
        // Either side of the one-digit shortcut.
        {9, 10, -1, "9 10 -1"},
        {-9, 9, 10, "-9 9 10"},
        {1234567, 100, 2147483647, "1234567 100 2147483647"},
        {std::numeric_limits<int64_t>::min(), std::numeric_limits<uint64_t>::max(),
         std::numeric_limits<int32_t>::min(),
         "-9223372036854775808 18446744073709551615 -2147483648"},
    };
    for (const Case& c : cases) {
        // Also where fewer bytes than a number's longest form are left.
        for (size_t filler : {size_t{0}, size_t{240}, size_t{250}, size_t{255}, size_t{256}}) {
            DiagnosticCapture capture;
            {
                DiagnosticLine() << std::string(filler, '.') << c.signedNumber << ' '
                                 << c.unsignedNumber << ' ' << c.small;
            }
            EXPECT_EQ(capture.lines(), std::string(filler, '.') + c.text + "\n") << filler;
        }
    }
}

}  // namespace
