/*
 * Checks parseMeminfo, which reads meminfo-style text into four optional byte counts from
 * MemTotal, MemAvailable, SwapTotal and SwapFree, each given in kB and multiplied by 1024. A
 * figure stays empty when its name does not match exactly at the start of a line, when no number
 * follows, or when the bytes would not fit in 64 bits. readMemoryFigures must find all four on the
 * running machine.
 */
#include "base/memory_info.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using tavra::base::MemoryFigures;
using tavra::base::parseMeminfo;
using tavra::base::readMemoryFigures;

constexpr std::optional<uint64_t> kNone = std::nullopt;

struct MeminfoCase {
    const char* what;
    std::string text;
    MemoryFigures figures;
};

void expectFigures(const MemoryFigures& got, const MemoryFigures& want, const char* what) {
    EXPECT_EQ(got.physicalTotal, want.physicalTotal) << what;
    EXPECT_EQ(got.physicalAvailable, want.physicalAvailable) << what;
    EXPECT_EQ(got.swapTotal, want.swapTotal) << what;
    EXPECT_EQ(got.swapAvailable, want.swapAvailable) << what;
}

TEST(Meminfo, ParsesTheFourFiguresInBytes) {
    // 18014398509481984 is 2^54, and 2^54 kB is 2^64 bytes, one past what uint64_t holds; 2^54 - 1
    // kB still fits.
    const MeminfoCase cases[] = {
        {"a full file",
         "MemTotal:       16318236 kB\nMemFree:         1000000 kB\n"
         "MemAvailable:    8000000 kB\nBuffers:          200000 kB\n"
         "SwapCached:            0 kB\nSwapTotal:       2097148 kB\nSwapFree:        2097000 kB\n"
         "HugePages_Total:       0\n",
         {16318236ull * 1024, 8000000ull * 1024, 2097148ull * 1024, 2097000ull * 1024}},
        {"no swap, no final line feed",
         "MemTotal: 4 kB\nMemAvailable: 3 kB\nSwapTotal: 0 kB",
         {4096, 3072, 0, kNone}},
        {"names must match whole", "MemTotalX: 1 kB\nmemtotal: 2 kB\n MemTotal: 3 kB\n", {}},
        {"not a number", "MemTotal: kB\nMemAvailable: -5 kB\nSwapFree:\n", {}},
        {"too large for bytes",
         "MemTotal: 18014398509481984 kB\nSwapTotal: 99999999999999999999 kB\n",
         {}},
        {"the largest that fits",
         "MemTotal: 18014398509481983 kB\n",
         {18014398509481983ull * 1024, kNone, kNone, kNone}},
        {"tabs before the number", "SwapFree:\t\t12 kB\n", {kNone, kNone, kNone, 12288}},
        {"empty", "", {}},
    };
    for (const MeminfoCase& c : cases)
        expectFigures(parseMeminfo(c.text), c.figures, c.what);
}

TEST(Meminfo, TheMachineTellsEveryFigure) {
    const MemoryFigures figures = readMemoryFigures();
    // The physical figures are asserted because physicalTotal is dereferenced below; the swap ones
    // are only expected.
    ASSERT_TRUE(figures.physicalTotal);
    ASSERT_TRUE(figures.physicalAvailable);
    EXPECT_TRUE(figures.swapTotal);
    EXPECT_TRUE(figures.swapAvailable);
    EXPECT_GT(*figures.physicalTotal, 0u);
}

}  // namespace
