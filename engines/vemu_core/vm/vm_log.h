// The interpreter's diagnostics: one line per event on standard error. Its
// own lines may wait in a buffer for a while (see base/diagnostic_log.h); a
// built-in's report and everything before it go out before the built-in
// returns, and nothing waits while the interpreter waits.
#pragma once

#include <chrono>
#include <string_view>

// A line of the interpreter's own; it may be held back for a while.
void vmLog(std::string_view line);

// A built-in's report: it reaches standard error, after every line gathered
// before it, before this returns.
void vmReport(std::string_view line);

// Given every reading of the clock a run takes for its time limit: lines
// held back longer than the bound then go out, so that a run killed in the
// middle loses only its last moments' lines.
void vmLogTimePassed(std::chrono::steady_clock::time_point now);

// Called before the interpreter's thread waits (a sleep, a shell it runs;
// the command channel does the same before it writes to the parent or waits
// for it): every gathered line goes out first.
void vmLogBeforeWait();
