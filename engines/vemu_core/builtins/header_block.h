// PARSEHEADER's reading of a header-style block: an optional start line,
// "Name: value" lines, an empty line and a body.
#pragma once

#include <string_view>

#include "syntax/value.h"

// A dictionary of exactly "start", "header", "key", "value", "rawvalue" and
// "body". Lines end at "\n" with one "\r" before it dropped. A header line
// has its first ":" after position 0 and no blank or tab before it; the
// value is the rest less one leading blank or tab, converted by TOAUTOEX's
// rule when `convert` is set. Another kind of line counts only as the first
// line ("start"). The first empty line ends the headers and everything
// after it is the body.
Value parseHeaderBlock(std::string_view text, bool convert);
