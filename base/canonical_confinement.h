#pragma once

#include <filesystem>
#include <string_view>

namespace tavra::base {

// How an adapter confines the paths of its configuration to a base folder.
struct ConfinementRules {
    // true: every path must exist (canonical forms); false: missing trailing
    // components are normalised lexically (weakly canonical forms).
    bool mustExist;
    const char* absolutePath;  // error for a relative path that is absolute
    const char* escapes;       // error for a path that leaves the base folder
};

// The absolute, resolved form of `base` joined with `relative`, provided it
// lies inside `base` (the base itself included: "" and "." name it).
// Symbolic links are followed before the check, so a link cannot lead out.
std::filesystem::path confinePath(const std::filesystem::path& base, std::string_view relative,
                                  const ConfinementRules& rules);

}  // namespace tavra::base
