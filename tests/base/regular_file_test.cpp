// Reading a regular file whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "base/regular_file.h"

namespace {

class RegularFileReadAll : public testing::Test {
protected:
    std::string path = testing::TempDir() + "regular_file_test_" + std::to_string(getpid());
    void TearDown() override { std::remove(path.c_str()); }

    void write(const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
};

// The reader sizes its buffer from the length seen at opening: every size
// around its steps gives the bytes exactly.
TEST_F(RegularFileReadAll, GivesEveryByteWhateverTheSize) {
    for (const size_t size : {0, 1, 4095, 4096, 4097, 70000}) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7 + 1);
        write(bytes);
        auto reader = RegularFileReader::open(path);
        ASSERT_TRUE(reader) << size;
        EXPECT_EQ(reader->readAll(), bytes) << size;
    }
}

// Bytes added after the file was opened are read too.
TEST_F(RegularFileReadAll, ReadsWhatWasAddedAfterOpening) {
    write("first");
    auto reader = RegularFileReader::open(path);
    ASSERT_TRUE(reader);
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(10000, 'x');
    EXPECT_EQ(reader->readAll(), "first" + std::string(10000, 'x'));
}

}  // namespace
