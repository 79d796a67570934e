// Installs the built-in library's registrar in the interpreter while the
// program starts. This file is linked as an object into every program that
// links the built-in library (see CMakeLists.txt), so the installation can
// never be dropped by the linker.
#include "builtins/registry.h"
#include "vm/builtin_registrar.h"

namespace {
const bool kInstalled = (setBuiltinRegistrar(&registerAllBuiltins), true);
}
