/*
 * Checks that vemu_rng::engine() gives every caller one shared std::mt19937, even when eight
 * threads make the first call at once. It also checks that the engine is not left on the default
 * seed, and that seeding it through one call is seen by the next.
 */
#include "syntax/rng.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

namespace {

TEST(RandomEngine, ConcurrentFirstUseYieldsOneSeededEngine) {
    std::array<std::mt19937*, 8> seen{};
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = &vemu_rng::engine(); });
    }
    for (std::thread& t : threads)
        t.join();
    for (std::mt19937* engine : seen)
        EXPECT_EQ(engine, &vemu_rng::engine());
    // Not left on the library's fixed default seed.
    EXPECT_FALSE(vemu_rng::engine() == std::mt19937());
}

TEST(RandomEngine, ReseedingTheSharedEngineIsSeenByEveryCaller) {
    vemu_rng::engine().seed(42);
    std::mt19937 expected(42);
    EXPECT_EQ(vemu_rng::engine()(), expected());
}

}  // namespace
