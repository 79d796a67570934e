/*
 * Reads command lines until input ends, writing each one's single reply before the next read.
 */
#include "host/request_loop.h"

#include <unistd.h>

#include "host/line_channel.h"
#include "host/vemu_core.h"

void runRequestLoop() {
    LineChannel channel(STDIN_FILENO, STDOUT_FILENO);
    VemuCore core(&channel);
    while (auto line = channel.readLine())
        channel.writeLine(core.processCommand(*line));
}
