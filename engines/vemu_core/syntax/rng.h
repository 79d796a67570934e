// The one process-wide pseudo-random engine.
#pragma once

#include <random>

namespace vemu_rng {

// A seed read from /dev/urandom.
std::mt19937::result_type seedFromDevice();

// Created and seeded from /dev/urandom on first use; reseeded only by SRAND.
// In line: every closed output section draws from it.
inline std::mt19937& engine() {
    // A function-local static makes the first use safe across threads.
    static std::mt19937 generator(seedFromDevice());
    return generator;
}

}  // namespace vemu_rng
