// Where FREADJSON and FWRITEJSON read and write, and in which charset.
#pragma once

#include <string>

#include "syntax/value.h"

class VM;

// The canonical charset name of a script's charset argument, or "" after
// setting the last error (9: not a number or text; 12: not supported). With
// `allowDefault`, void and the empty text mean UTF-8.
std::string resolveJsonCharset(VM& vm, const Value& charset, bool allowDefault);

// The physical path of a file strictly inside the ghost root (symbolic links
// resolved, so a link cannot lead out), or "" when the path is refused: not
// a safe relative path, no ghost root, outside the root, or the root itself.
std::string resolveJsonPath(const VM& vm, const std::string& path);
