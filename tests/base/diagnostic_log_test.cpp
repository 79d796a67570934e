#include "base/diagnostic_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <limits>
#include <sstream>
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

namespace {

// Catches what reaches std::cerr for a scope.
class CerrCatcher {
public:
    CerrCatcher() : previous_(std::cerr.rdbuf(caught_.rdbuf())) {}
    ~CerrCatcher() { std::cerr.rdbuf(previous_); }
    CerrCatcher(const CerrCatcher&) = delete;
    CerrCatcher& operator=(const CerrCatcher&) = delete;
    std::string text() const { return caught_.str(); }

private:
    std::ostringstream caught_;
    std::streambuf* previous_;
};

// Gathered lines wait for at most the bound, counted from the last write
// that a clock reading made; order never changes.
TEST(DiagnosticBuffer, GatheredLinesGoOutOnceTheBoundHasPassed) {
    CerrCatcher cerr;
    bufferDiagnostics(true);
    // Far enough ahead that whatever came before is due.
    const auto t0 = std::chrono::steady_clock::now() + std::chrono::hours(1);
    writeDiagnosticLine("one");
    flushDiagnosticsIfDue(t0);
    EXPECT_EQ(cerr.text(), "one\n");
    writeDiagnosticLine("two");
    flushDiagnosticsIfDue(t0 + kDiagnosticsHeldAtMost / 2);
    EXPECT_EQ(cerr.text(), "one\n");
    { DiagnosticLine() << "three"; }
    flushDiagnosticsIfDue(t0 + kDiagnosticsHeldAtMost);
    EXPECT_EQ(cerr.text(), "one\ntwo\nthree\n");
    writeDiagnosticLine("four");
    flushDiagnostics();
    EXPECT_EQ(cerr.text(), "one\ntwo\nthree\nfour\n");
    bufferDiagnostics(false);
}

// Dropped lines reach neither the buffer nor standard error, while a
// capture still receives what is written inside it.
TEST(DiagnosticBuffer, DiscardedLinesAreDroppedButCapturesStillReceiveThem) {
    CerrCatcher cerr;
    bufferDiagnostics(true);
    writeDiagnosticLine("kept");
    discardDiagnostics(true);  // writes what was gathered first
    EXPECT_EQ(cerr.text(), "kept\n");
    EXPECT_TRUE(diagnosticsDiscarded());
    writeDiagnosticLine("dropped");
    { DiagnosticLine() << "dropped " << int64_t{7}; }
    writeDiagnosticText("dropped\n");
    std::string captured;
    {
        DiagnosticCapture capture;
        writeDiagnosticLine("captured");
        { DiagnosticLine() << "line " << int64_t{2}; }
        captured = capture.lines();
    }
    flushDiagnostics();
    discardDiagnostics(false);
    EXPECT_FALSE(diagnosticsDiscarded());
    EXPECT_EQ(captured, "captured\nline 2\n");
    writeDiagnosticLine("after");
    bufferDiagnostics(false);
    EXPECT_EQ(cerr.text(), "kept\nafter\n");
}

}  // namespace
