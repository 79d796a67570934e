// Diagnostic lines for standard error. By default each line is written as it
// ends; a program that talks to a parent can instead gather them in one
// buffer written out in large pieces, and then decides when the buffer must
// reach standard error (before each line it writes to its parent, before it
// waits, and every so often while it runs; at exit it happens by itself).
// Either way lines keep their text and order. A program whose standard error
// is the null device can have lines dropped instead, and asks
// diagnosticsDiscarded() before it spends work on a line. One thread writes
// diagnostics at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

// One line, built piece by piece and ended (with a line break) when the
// builder goes away. The pieces gather in the builder and reach the buffer
// in one append at the end; a line longer than that space reaches it in
// several, in order.
class DiagnosticLine {
public:
    DiagnosticLine();
    ~DiagnosticLine();
    DiagnosticLine(const DiagnosticLine&) = delete;
    DiagnosticLine& operator=(const DiagnosticLine&) = delete;

    DiagnosticLine& operator<<(std::string_view text) {
        if (text.size() <= kPending - used_) {
            std::memcpy(pending_ + used_, text.data(), text.size());
            used_ += text.size();
        } else {
            spill(text);
        }
        return *this;
    }
    DiagnosticLine& operator<<(char c) { return *this << std::string_view(&c, 1); }
    // Decimal digits, with a "-" when negative.
    DiagnosticLine& operator<<(int64_t number) { return appendNumber(number); }
    DiagnosticLine& operator<<(int32_t number) {
        return appendNumber(static_cast<int64_t>(number));
    }
    DiagnosticLine& operator<<(uint64_t number) { return appendNumber(number); }

private:
    static constexpr size_t kPending = 256;
    static constexpr size_t kLongestNumber = 20;  // "-9223372036854775808"

    template <class Number>
    DiagnosticLine& appendNumber(Number number) {
        // One digit (a depth, most call times) is the usual number here.
        if (static_cast<uint64_t>(number) < 10 && used_ < kPending) {
            pending_[used_++] = static_cast<char>('0' + number);
            return *this;
        }
        // Digits from the last, with the magnitude taken unsigned so that
        // the most negative number has one too.
        char digits[kLongestNumber];
        char* const end = digits + kLongestNumber;
        char* first = end;
        uint64_t magnitude = static_cast<uint64_t>(number);
        bool negative = false;
        if constexpr (std::is_signed_v<Number>) {
            if (number < 0) {
                negative = true;
                magnitude = 0 - magnitude;
            }
        }
        do {
            *--first = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        if (negative) *--first = '-';
        return *this << std::string_view(first, static_cast<size_t>(end - first));
    }
    // Writes what has gathered and then `text` to the buffer.
    void spill(std::string_view text);

    std::string* out_;  // null when the line is dropped
    size_t used_ = 0;
    char pending_[kPending + 1];  // one more for the line break
};

// One whole line.
void writeDiagnosticLine(std::string_view line);

// Switches gathering on or off; switching off writes what was gathered.
void bufferDiagnostics(bool on);

// Writes everything gathered so far to standard error.
void flushDiagnostics();

// The longest a gathered line waits for its write while the program runs,
// provided it calls flushDiagnosticsIfDue at least that often: a program
// killed meanwhile loses at most the lines of that last stretch.
inline constexpr std::chrono::milliseconds kDiagnosticsHeldAtMost{100};

// Writes what was gathered when kDiagnosticsHeldAtMost or more has passed
// since this last did so; `now` is a reading of the monotonic clock that the
// caller takes anyway. Cheap when nothing is due.
void flushDiagnosticsIfDue(std::chrono::steady_clock::time_point now);

namespace diagnostic_log_detail {
extern bool discarded;
}

// True once lines are dropped: writing them costs nothing, and a caller may
// skip making them, keeping only what making them changes besides the text.
inline bool diagnosticsDiscarded() {
    return diagnostic_log_detail::discarded;
}

// Switches dropping on or off; for a program whose standard error is the
// null device (see base/null_device.h), decided once at start-up.
void discardDiagnostics(bool on);

// While one is alive, lines go to it instead of the buffer; `lines()` gives
// them, each ended by a line break, to be written later with
// writeDiagnosticText. Captures nest.
class DiagnosticCapture {
public:
    DiagnosticCapture();
    ~DiagnosticCapture();
    DiagnosticCapture(const DiagnosticCapture&) = delete;
    DiagnosticCapture& operator=(const DiagnosticCapture&) = delete;

    const std::string& lines() const { return lines_; }

private:
    std::string lines_;
    std::string* previous_;
};

// Text of whole lines (each ended by a line break), as a capture gathered it.
void writeDiagnosticText(std::string_view lines);
