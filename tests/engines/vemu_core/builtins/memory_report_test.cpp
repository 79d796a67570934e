/*
 * Checks that memoryReport turns four optional memory figures into five signed numbers, including
 * what stands in for unknown figures and how amounts beyond the signed range are capped at
 * INT64_MAX. Every row of the table is run through one loop and named on failure.
 */
#include "builtins/memory_report.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>

namespace {

using tavra::base::MemoryFigures;
using Report = std::array<int64_t, 5>;

// Lets a row mark a figure as unknown inside a brace list.
constexpr std::optional<uint64_t> kNone = std::nullopt;

// One row holds a label that is streamed into failure messages, the input figures and the expected
// report.
struct ReportCase {
    const char* what;
    MemoryFigures figures;
    Report report;
};

TEST(MemoryReport, FiguresAndTheirStandIns) {
    // In the first row, 250 available of 1000 gives a load of 75, and adding the last two figures
    // gives 1500 and 350.
    const ReportCase cases[] = {
        {"all known", {1000, 250, 500, 100}, {75, 1000, 250, 1500, 350}},
        {"load rounds down", {3, 2, 0, 0}, {33, 3, 2, 3, 2}},
        {"no total: the available amount stands in", {kNone, 300, 10, 5}, {0, 300, 300, 310, 305}},
        {"nothing available", {1000, kNone, kNone, kNone}, {100, 1000, 0, 1000, 0}},
        {"available above the total", {100, 200, 0, 0}, {0, 100, 100, 100, 100}},
        {"free swap above the swap total", {100, 50, 10, 1000}, {50, 100, 50, 110, 110}},
        {"nothing known", {}, {0, 0, 0, 0, 0}},
        {"beyond the signed range",
         {UINT64_MAX, 0, UINT64_MAX, UINT64_MAX},
         {100, INT64_MAX, 0, INT64_MAX, INT64_MAX}},
        {"large figures keep an exact load",
         {UINT64_MAX, UINT64_MAX / 4, 0, 0},
         {75, INT64_MAX, static_cast<int64_t>(UINT64_MAX / 4), INT64_MAX,
          static_cast<int64_t>(UINT64_MAX / 4)}},
    };
    for (const ReportCase& c : cases)
        EXPECT_EQ(memoryReport(c.figures), c.report) << c.what;
}

}  // namespace
