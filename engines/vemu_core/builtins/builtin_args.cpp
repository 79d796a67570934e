#include "builtins/builtin_args.h"

#include "vm/vm.h"
#include "vm/vm_log.h"

void setLastError(VM& vm, int32_t code) {
    vm.lastError = code;
}

void builtinTrace(std::string_view line) {
    vmReport(line);
}

TraceCounter::Tick TraceCounter::next() {
    // Counting saturates instead of overflowing; a process never gets near it.
    if (count_ < INT64_MAX) ++count_;
    return Tick{count_, count_ <= firstCount_ || count_ % 10 == 0};
}
