#pragma once

#include <filesystem>

// Files built for the Orlek tests; the paths come from the build.
namespace tavra::testing::programs {

inline std::filesystem::path orlekHelper() {
    return TAVRA_TEST_ORLEK_HELPER;
}
// The stand-in engine library, and its variant without `unload`.
inline std::filesystem::path orlekStandIn() {
    return TAVRA_TEST_ORLEK_STAND_IN;
}
inline std::filesystem::path orlekNoUnload() {
    return TAVRA_TEST_ORLEK_NO_UNLOAD;
}
inline std::filesystem::path orlekPlugin() {
    return TAVRA_TEST_ORLEK_PLUGIN;
}
// A scripted orlek_helper whose replies each request chooses.
inline std::filesystem::path scriptedOrlekHelper() {
    return TAVRA_TEST_SCRIPTED_ORLEK_HELPER;
}

}  // namespace tavra::testing::programs
