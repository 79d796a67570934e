// Hoardbox when memory runs out. The plug-in's code is linked into this
// program with malloc, calloc and realloc wrapped (--wrap), so a test can
// make allocations of chosen sizes fail while the exports run.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "hoardbox_texts.h"
#include "support/temporary_folder.h"

extern "C" {
int loadu(const char* path, long length);
void unloadu();
const char* request(const char* bytes, uint64_t length, int64_t* out_length);

void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* pointer, size_t size);
}

namespace {

// Allocations of failFrom to failTo bytes fail; by default none does.
size_t failFrom = SIZE_MAX;
size_t failTo = SIZE_MAX;

bool fails(size_t size) {
    return size >= failFrom && size <= failTo;
}

}  // namespace

extern "C" void* __wrap_malloc(size_t size) {
    return fails(size) ? nullptr : __real_malloc(size);
}

extern "C" void* __wrap_calloc(size_t count, size_t size) {
    return fails(count * size) ? nullptr : __real_calloc(count, size);
}

extern "C" void* __wrap_realloc(void* pointer, size_t size) {
    return fails(size) ? nullptr : __real_realloc(pointer, size);
}

namespace tavra::testing {
namespace {

constexpr char k_fixed_answer[] = "PLUGIN/2.0M 500 Plugin Error\r\nCharset: UTF-8\r\n\r\n";

class HoardboxOutOfMemory : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(loadu(folder.path().c_str(), 0), 1); }
    void TearDown() override {
        failFrom = SIZE_MAX;
        unloadu();
    }

    // The answer, with allocations of `from` to `to` bytes failing meanwhile.
    std::string send(const std::string& text, size_t from = SIZE_MAX, size_t to = SIZE_MAX) {
        failFrom = from;
        failTo = to;
        int64_t length = -1;
        const char* answer = request(text.data(), text.size(), &length);
        failFrom = failTo = SIZE_MAX;
        return answer == nullptr ? "null " + std::to_string(length)
                                 : std::string(answer, static_cast<size_t>(length));
    }

    std::string storedFile() const {
        std::ifstream in(folder.path() / "values.dat", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    TemporaryFolder folder;
};

TEST_F(HoardboxOutOfMemory, WriteThatFailsHalfWayStillSavesWhatItStored) {
    const std::string big(100000, 'b');
    // The request is copied, but no copy of its second value can be made.
    const std::string write =
        hoardboxRequest("OnHoardboxWriteEx", references(0, {"g", "a", "1", "b", big}));
    EXPECT_EQ(send(write, big.size() + 1, big.size() + 1), hoardboxAnswer(500));
    unloadu();
    EXPECT_EQ(storedFile(), hbd2File({"GHOST*g", "NAME_*a", "VALUE*1"}));
    ASSERT_EQ(loadu(folder.path().c_str(), 0), 1);
}

TEST_F(HoardboxOutOfMemory, AnswerThatCannotBeBuiltIsTheFixedError) {
    const std::string big(200000, 'b');
    ASSERT_EQ(send(hoardboxRequest("OnHoardboxWriteEx", references(0, {"g", "a", big}))),
              hoardboxAnswer(204));
    const std::string read = hoardboxRequest("OnHoardboxRead", references(0, {"g", "a"}));
    EXPECT_EQ(send(read, 150000), k_fixed_answer);
    // Nothing was lost: with memory the same read succeeds.
    EXPECT_EQ(send(read), hoardboxAnswer(200, Headers{{"Event", "OnHoardboxRead"},
                                                       {"Target", "ghost"}} +
                                                   references(0, {"g", "a", big})));
}

TEST_F(HoardboxOutOfMemory, FixedErrorNeedsItsOwnFortyEightBytesAndANul) {
    const std::string version = "ID: version\r\n\r\n";  // copied in 16 bytes
    EXPECT_EQ(send(version, 50), k_fixed_answer);
    EXPECT_EQ(std::string(k_fixed_answer).size(), 48u);
    EXPECT_EQ(send(version, 49), "null 0");
    // Not even the request could be copied.
    EXPECT_EQ(send(version, 16), "null 0");
}

}  // namespace
}  // namespace tavra::testing
