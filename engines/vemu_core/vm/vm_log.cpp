/*
 * Passes the interpreter's log calls to the shared diagnostic log, forcing a flush after a report
 * and before a wait.
 */
#include "vm/vm_log.h"

#include "base/diagnostic_log.h"

void vmLog(std::string_view line) {
    writeDiagnosticLine(line);
}

void vmReport(std::string_view line) {
    writeDiagnosticLine(line);
    flushDiagnostics();
}

void vmLogTimePassed(std::chrono::steady_clock::time_point now) {
    flushDiagnosticsIfDue(now);
}

void vmLogBeforeWait() {
    flushDiagnostics();
}
