/*
 * Finds the loaded file that holds `address` with dladdr and returns its name made absolute
 * against the current directory and normalized; an empty string when none is known.
 */
#include "base/module_path.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace tavra::base {

std::string absoluteModulePath(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr || info.dli_fname[0] == '\0') {
        return {};
    }
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(info.dli_fname, error);
    if (error) return {};
    return absolute.lexically_normal().string();
}

}  // namespace tavra::base
