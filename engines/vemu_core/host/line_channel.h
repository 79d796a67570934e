// The engine's two pipes: command lines and host-operation answers come in
// through one buffered reader, replies and host-operation lines go out whole
// and at once. One reader for both, so that bytes a parent sent ahead are
// never lost between a command and the host operations it makes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/line_buffer.h"

class LineChannel {
public:
    LineChannel(int inputFd, int outputFd) : input_(inputFd), output_(outputFd) {}

    // The next line without its "\n" (a "\r" before it stays), or nothing at
    // end of input or on a read error. A last line without "\n" still counts.
    std::optional<std::string> readLine();

    // Writes the text and "\n" in full. A reader that has gone ends the
    // process through the broken-pipe signal, as a terminal would.
    void writeLine(std::string_view text);

private:
    int input_;
    int output_;
    tavra::base::LineBuffer lines_;
    bool ended_ = false;
};
