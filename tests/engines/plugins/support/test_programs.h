/*
 * Gives tests the paths of the programs and libraries built for them. Each function returns a
 * macro the build defines, so a build that leaves one undefined does not compile. The last two
 * functions exist only when their macros are defined, so code calling them needs the same #ifdef.
 */
#pragma once

#include <filesystem>

// Files built for the adapter tests; the paths come from the build.
namespace tavra::testing::programs {

inline std::filesystem::path vemuPlugin() {
    return TAVRA_TEST_VEMU_PLUGIN;
}
inline std::filesystem::path standInEngine() {
    return TAVRA_TEST_STAND_IN_ENGINE;
}
inline std::filesystem::path standInWebHelper() {
    return TAVRA_TEST_STAND_IN_WEB_HELPER;
}
inline std::filesystem::path pluginHost() {
    return TAVRA_TEST_PLUGIN_HOST;
}
inline std::filesystem::path saoriBackend() {
    return TAVRA_TEST_SAORI_BACKEND;
}
inline std::filesystem::path saoriShortNames() {
    return TAVRA_TEST_SAORI_SHORT_NAMES;
}
inline std::filesystem::path saoriLoadFails() {
    return TAVRA_TEST_SAORI_LOAD_FAILS;
}
inline std::filesystem::path saoriNoRequest() {
    return TAVRA_TEST_SAORI_NO_REQUEST;
}
#ifdef TAVRA_TEST_QEV_HTTP_HELPER
inline std::filesystem::path qevHttpHelper() {
    return TAVRA_TEST_QEV_HTTP_HELPER;
}
#endif
#ifdef TAVRA_TEST_VEMU_CORE
inline std::filesystem::path vemuCore() {
    return TAVRA_TEST_VEMU_CORE;
}
#endif

}  // namespace tavra::testing::programs
