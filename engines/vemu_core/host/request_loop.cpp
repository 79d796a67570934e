#include "request_loop.h"

#include <unistd.h>

#include "line_channel.h"
#include "vemu_core.h"

void runRequestLoop() {
    LineChannel channel(STDIN_FILENO, STDOUT_FILENO);
    VemuCore core(&channel);
    while (auto line = channel.readLine())
        channel.writeLine(core.processCommand(*line));
}
