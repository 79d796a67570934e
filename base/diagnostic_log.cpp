#include "base/diagnostic_log.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

bool diagnostic_log_detail::discarded = false;

namespace {

// Beyond this the buffer is written out at the end of the current line, so
// a long command does not hold an unbounded amount of text.
constexpr size_t kFlushThreshold = 65536;

struct DiagnosticState {
    std::string buffer;
    std::string* capture = nullptr;  // the innermost capture in force
    size_t threshold = 0;            // 0: every line goes out as it ends
    std::chrono::steady_clock::time_point lastWrite{};

    DiagnosticState() { std::atexit(flushDiagnostics); }
};

// In line: every diagnostic line asks for it twice.
inline DiagnosticState& state() {
    static DiagnosticState s;
    return s;
}

// Where a line goes now: a capture, else the buffer; null when dropped.
std::string* lineTarget() {
    DiagnosticState& s = state();
    if (s.capture) return s.capture;
    return diagnostic_log_detail::discarded ? nullptr : &s.buffer;
}

void lineEnded(const std::string* target) {
    DiagnosticState& s = state();
    if (target == &s.buffer && s.buffer.size() >= s.threshold) flushDiagnostics();
}

}  // namespace

DiagnosticLine::DiagnosticLine() : out_(lineTarget()) {}

DiagnosticLine::~DiagnosticLine() {
    if (!out_) return;
    pending_[used_++] = '\n';
    out_->append(pending_, used_);
    lineEnded(out_);
}

void DiagnosticLine::spill(std::string_view text) {
    if (out_) out_->append(pending_, used_);
    used_ = 0;
    if (text.size() <= kPending) {
        std::memcpy(pending_, text.data(), text.size());
        used_ = text.size();
    } else if (out_) {
        out_->append(text);
    }
}

void writeDiagnosticLine(std::string_view line) {
    std::string* out = lineTarget();
    if (!out) return;
    out->append(line);
    out->push_back('\n');
    lineEnded(out);
}

void writeDiagnosticText(std::string_view lines) {
    std::string* out = lineTarget();
    if (lines.empty() || !out) return;
    out->append(lines);
    lineEnded(out);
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

void flushDiagnosticsIfDue(std::chrono::steady_clock::time_point now) {
    DiagnosticState& s = state();
    if (now - s.lastWrite < kDiagnosticsHeldAtMost) return;
    // Counted from the last look when nothing was waiting, so that a line
    // gathered after a quiet stretch is still written within the bound.
    s.lastWrite = now;
    flushDiagnostics();
}

void discardDiagnostics(bool on) {
    if (on) flushDiagnostics();
    diagnostic_log_detail::discarded = on;
}

DiagnosticCapture::DiagnosticCapture() : previous_(state().capture) {
    state().capture = &lines_;
}

DiagnosticCapture::~DiagnosticCapture() {
    state().capture = previous_;
}
