// The one process-wide pseudo-random engine.
#pragma once

#include <random>

namespace vemu_rng {
// Created and seeded from /dev/urandom on first use; reseeded only by SRAND.
std::mt19937& engine();
}  // namespace vemu_rng
