// Diagnostic lines for standard error. By default each line is written as it
// ends; a program that talks to a parent can instead gather them in one
// buffer written out in large pieces, and then decides when the buffer must
// reach standard error (before each line it writes to its parent; at exit it
// happens by itself). Either way lines keep their text and order. One thread
// writes diagnostics at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// One line, built piece by piece straight into the buffer and ended (with a
// line break) when the builder goes away.
class DiagnosticLine {
public:
    DiagnosticLine();
    ~DiagnosticLine();
    DiagnosticLine(const DiagnosticLine&) = delete;
    DiagnosticLine& operator=(const DiagnosticLine&) = delete;

    DiagnosticLine& operator<<(std::string_view text) {
        out_.append(text);
        return *this;
    }
    DiagnosticLine& operator<<(char c) {
        out_.push_back(c);
        return *this;
    }
    // Decimal digits, with a "-" when negative.
    DiagnosticLine& operator<<(int64_t number);
    DiagnosticLine& operator<<(int32_t number) { return *this << static_cast<int64_t>(number); }
    DiagnosticLine& operator<<(uint64_t number);

private:
    std::string& out_;
};

// One whole line.
void writeDiagnosticLine(std::string_view line);

// Switches gathering on or off; switching off writes what was gathered.
void bufferDiagnostics(bool on);

// Writes everything gathered so far to standard error.
void flushDiagnostics();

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
