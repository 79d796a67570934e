/*
 * Registers the handle, file-system and digest built-in families, in that order.
 */
#include "builtins/file_builtins.h"

void registerFileBuiltins(VM& vm) {
    registerFileHandleBuiltins(vm);
    registerFileSystemBuiltins(vm);
    registerDigestBuiltins(vm);
}
