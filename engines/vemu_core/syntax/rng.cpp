/*
 * Seeds the shared engine with one draw from a std::random_device opened on /dev/urandom.
 */
#include "syntax/rng.h"

namespace vemu_rng {

std::mt19937::result_type seedFromDevice() {
    std::random_device device("/dev/urandom");
    return static_cast<std::mt19937::result_type>(device());
}

}  // namespace vemu_rng
