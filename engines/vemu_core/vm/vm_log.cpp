#include "vm/vm_log.h"

#include <iostream>
#include <string>

void vmLog(std::string_view line) {
    // One write per line, so that lines of different components never interleave.
    std::string text;
    text.reserve(line.size() + 1);
    text.append(line);
    text.push_back('\n');
    std::cerr.write(text.data(), static_cast<std::streamsize>(text.size()));
    std::cerr.flush();
}
