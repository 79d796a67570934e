// The interpreter's diagnostics: one line per event on standard error.
#pragma once

#include <string_view>

void vmLog(std::string_view line);
