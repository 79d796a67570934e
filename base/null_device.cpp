/*
 * Compares the descriptor's device numbers with those of /dev/null, so any name for that device
 * counts.
 */
#include "base/null_device.h"

#include <sys/stat.h>

bool isNullDevice(int fd) {
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISCHR(opened.st_mode)) return false;
    struct stat null;
    if (::stat("/dev/null", &null) != 0 || !S_ISCHR(null.st_mode)) return false;
    return opened.st_rdev == null.st_rdev;
}
