#include "syntax/rng.h"

namespace vemu_rng {

namespace {

std::mt19937::result_type seedFromDevice() {
    std::random_device device("/dev/urandom");
    return static_cast<std::mt19937::result_type>(device());
}

}  // namespace

std::mt19937& engine() {
    // A function-local static makes the first use safe across threads.
    static std::mt19937 generator(seedFromDevice());
    return generator;
}

}  // namespace vemu_rng
