// The error log and the last-error state that failures leave behind; only
// the failures that write it and the built-ins that clear it touch it.
#include "vm/vm.h"

void VM::appendErrorLog(std::string line) {
    errorLog.push_back(std::move(line));
}

std::string VM::errorLogText() const {
    std::string text;
    for (size_t i = 0; i < errorLog.size(); ++i) {
        if (i != 0) text += '\n';
        text += errorLog[i];
    }
    return text;
}

void VM::clearErrorState() {
    errorLog.clear();
    lastError = 0;
    lastErrorText.clear();
}
