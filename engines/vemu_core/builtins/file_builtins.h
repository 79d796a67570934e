// The file built-ins: the handle built-ins FOPEN ... FWRITEDECODE, the
// file-system built-ins FWRITE2 ... FDIGEST, and STRDIGEST, which shares
// FDIGEST's digests.
#pragma once

class VM;

// All three families below.
void registerFileBuiltins(VM& vm);

void registerFileHandleBuiltins(VM& vm);
void registerFileSystemBuiltins(VM& vm);
void registerDigestBuiltins(VM& vm);
