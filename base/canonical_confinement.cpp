/*
 * Resolves a path given relative to a base folder and refuses it, with the messages from its
 * rules, when it is absolute or when it resolves to somewhere outside the base.
 */
#include "base/canonical_confinement.h"

#include <stdexcept>

#include "base/path_confinement.h"

namespace tavra::base {

namespace {

std::filesystem::path resolve(const std::filesystem::path& path, bool mustExist) {
    return mustExist ? std::filesystem::canonical(path) : std::filesystem::weakly_canonical(path);
}

}  // namespace

std::filesystem::path confinePath(const std::filesystem::path& base, std::string_view relative,
                                  const ConfinementRules& rules) {
    const std::filesystem::path given(relative);
    if (given.has_root_directory()) throw std::runtime_error(rules.absolutePath);
    const std::filesystem::path resolvedBase = resolve(base, rules.mustExist);
    // The base and the joined path are resolved in the same way, so "a/../.." resolves to the
    // base's parent and fails the containment check.
    const std::filesystem::path resolved = resolve(base / given, rules.mustExist);
    if (!isWithinPath(resolvedBase, resolved)) throw std::runtime_error(rules.escapes);
    return resolved;
}

}  // namespace tavra::base
