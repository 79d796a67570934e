// Whether a descriptor leads to the null device, so that a program can skip
// producing output that nobody will ever read.
#pragma once

// True when `fd` is open on a character device with the numbers of
// /dev/null (whatever name it was opened by); false for anything else,
// including a descriptor that is not open.
bool isNullDevice(int fd);
