#include "base/null_device.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Only the null device itself counts, by its numbers: another character
// device, a pipe, a file or a closed descriptor does not.
TEST(NullDevice, OnlyTheNullDeviceCounts) {
    struct Case {
        const char* path;
        bool isNull;
    };
    const Case cases[] = {{"/dev/null", true}, {"/dev/zero", false}, {"/dev/full", false}};
    for (const Case& c : cases) {
        const int fd = ::open(c.path, O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << c.path;
        EXPECT_EQ(isNullDevice(fd), c.isNull) << c.path;
        ::close(fd);
    }

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    EXPECT_FALSE(isNullDevice(ends[0]));
    EXPECT_FALSE(isNullDevice(ends[1]));
    ::close(ends[0]);
    ::close(ends[1]);

    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(isNullDevice(::fileno(file)));
    std::fclose(file);

    const int closed = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(closed);
    EXPECT_FALSE(isNullDevice(closed));
}

}  // namespace
