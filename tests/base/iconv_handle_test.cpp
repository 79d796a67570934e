// The owner of iconv descriptors: refusals, and one close per descriptor
// however often the owner moves (the sanitizer build sees a double close).
#include "base/iconv_handle.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

namespace {

using tavra::base::IconvHandle;

// The bytes `text` becomes through `handle`.
std::string through(const IconvHandle& handle, std::string text) {
    char out[64];
    char* in = text.data();
    size_t inLeft = text.size();
    char* outPos = out;
    size_t outLeft = sizeof out;
    EXPECT_NE(iconv(handle.get(), &in, &inLeft, &outPos, &outLeft), static_cast<size_t>(-1));
    return std::string(out, static_cast<size_t>(outPos - out));
}

TEST(IconvHandle, AnUnknownCharsetGivesNothingWithEinval) {
    errno = 0;
    EXPECT_FALSE(IconvHandle::open("utf-8", "no-such-charset").has_value());
    EXPECT_EQ(errno, EINVAL);
    EXPECT_FALSE(IconvHandle::open("no-such-charset", "utf-8").has_value());
}

TEST(IconvHandle, ConvertsFromTheFirstNameToTheSecondAndSurvivesMoves) {
    std::optional<IconvHandle> opened = IconvHandle::open("utf-8", "utf-16be");
    ASSERT_TRUE(opened.has_value());
    IconvHandle moved(std::move(*opened));
    EXPECT_EQ(through(moved, "A"), std::string("\0A", 2));
    std::optional<IconvHandle> other = IconvHandle::open("utf-16be", "utf-8");
    ASSERT_TRUE(other.has_value());
    moved = std::move(*other);  // closes the first descriptor
    EXPECT_EQ(through(moved, std::string("\0B", 2)), "B");
}

}  // namespace
