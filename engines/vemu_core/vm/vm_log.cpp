#include "vm/vm_log.h"

#include "base/diagnostic_log.h"

void vmLog(std::string_view line) {
    writeDiagnosticLine(line);
}
