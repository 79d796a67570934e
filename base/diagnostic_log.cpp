#include "base/diagnostic_log.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

// Beyond this the buffer is written out at the end of the current line, so
// a long command does not hold an unbounded amount of text.
constexpr size_t kFlushThreshold = 65536;

struct DiagnosticState {
    std::string buffer;
    std::string* target = &buffer;
    size_t threshold = 0;  // 0: every line goes out as it ends

    DiagnosticState() { std::atexit(flushDiagnostics); }
};

// In line: every diagnostic line asks for it twice.
inline DiagnosticState& state() {
    static DiagnosticState s;
    return s;
}

void lineEnded() {
    DiagnosticState& s = state();
    if (s.target == &s.buffer && s.buffer.size() >= s.threshold) flushDiagnostics();
}

}  // namespace

DiagnosticLine::DiagnosticLine() : out_(*state().target) {}

DiagnosticLine::~DiagnosticLine() {
    pending_[used_++] = '\n';
    out_.append(pending_, used_);
    lineEnded();
}

void DiagnosticLine::spill(std::string_view text) {
    out_.append(pending_, used_);
    used_ = 0;
    if (text.size() <= kPending) {
        std::memcpy(pending_, text.data(), text.size());
        used_ = text.size();
    } else {
        out_.append(text);
    }
}

void writeDiagnosticLine(std::string_view line) {
    std::string& out = *state().target;
    out.append(line);
    out.push_back('\n');
    lineEnded();
}

void writeDiagnosticText(std::string_view lines) {
    if (lines.empty()) return;
    state().target->append(lines);
    lineEnded();
}

void bufferDiagnostics(bool on) {
    DiagnosticState& s = state();
    s.threshold = on ? kFlushThreshold : 0;
    if (on) {
        s.buffer.reserve(kFlushThreshold + 4096);
    } else {
        flushDiagnostics();
    }
}

void flushDiagnostics() {
    DiagnosticState& s = state();
    if (s.buffer.empty()) return;
    // Through the standard error stream (unbuffered), so that whoever has
    // redirected that stream receives the lines as well.
    std::cerr.write(s.buffer.data(), static_cast<std::streamsize>(s.buffer.size()));
    std::cerr.flush();
    s.buffer.clear();
}

DiagnosticCapture::DiagnosticCapture() : previous_(state().target) {
    state().target = &lines_;
}

DiagnosticCapture::~DiagnosticCapture() {
    state().target = previous_;
}
