// The value of a number literal as the lexer wrote it.
#pragma once

#include <string>

#include "syntax/value.h"

// "0x..." is a signed 32-bit hexadecimal integer (0 when it does not fit),
// text with "." a real, anything else a signed 64-bit decimal integer; text
// that cannot be read gives the integer 0.
Value parseNumberLiteral(const std::string& text);
