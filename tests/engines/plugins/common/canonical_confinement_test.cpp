/*
 * Checks confinePath against a base folder named Resources. The fixture creates a real subfolder,
 * `ghost`, and a symbolic link, `link`, that points to a folder beside the base. Under the weak
 * rules, paths that do not exist are resolved. Absolute paths and paths that end up outside the
 * base are refused with the two texts held in the rules. Under the strict rules, every component
 * must exist.
 */
#include "base/canonical_confinement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using tavra::base::ConfinementRules;
using tavra::base::confinePath;

// The two sets of rules differ only in the flag. With false, missing parts such as
// "missing/deeper.dic" still resolve; with true, they raise a filesystem_error.
constexpr ConfinementRules kWeak{false, "absolute", "escapes"};
constexpr ConfinementRules kStrict{true, "absolute", "escapes"};

struct Case {
    const char* relative;
    const char* expected;  // path under the base, or the error text
    bool fails;
};

class PathConfinement : public ::testing::Test {
protected:
    PathConfinement() {
        fs::create_directories(base() / "ghost");
        fs::create_directories(folder.path() / "outside");
        // The link lives inside the base but leads outside it, so a check made only on the text of
        // the path would accept it.
        fs::create_directory_symlink(folder.path() / "outside", base() / "link");
    }
    fs::path base() const { return folder.path() / "Resources"; }

    tavra::testing::TemporaryFolder folder;
};

TEST_F(PathConfinement, WeakRulesResolveInsideAndRefuseEverythingElse) {
    // "../Resources/ghost" leaves the base and comes back, and it passes. "../ResourcesX/a" shares
    // the base's name as a prefix, and it fails. Together they show the result is compared
    // component by component after resolution.
    const Case cases[] = {
        {"ghost", "ghost", false},
        {"", "", false},
        {".", "", false},
        {"ghost/../ghost/main.dic", "ghost/main.dic", false},
        {"missing/deeper.dic", "missing/deeper.dic", false},
        {"../Resources/ghost", "ghost", false},
        {"..", "escapes", true},
        {"../x", "escapes", true},
        {"../ResourcesX/a", "escapes", true},
        {"ghost/../../x", "escapes", true},
        {"link", "escapes", true},
        {"link/file", "escapes", true},
        {"/x", "absolute", true},
        {"/", "absolute", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        if (c.fails) {
            try {
                confinePath(base(), c.relative, kWeak);
                ADD_FAILURE() << "accepted";
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(std::string(error.what()), c.expected);
            }
        } else {
            // An empty expected value stands for the base itself, as "" and "." both resolve to
            // it.
            const std::string inner = c.expected;
            EXPECT_EQ(confinePath(base(), c.relative, kWeak),
                      inner.empty() ? base() : base() / inner);
        }
    }
}

TEST_F(PathConfinement, StrictRulesNeedExistingPaths) {
    EXPECT_EQ(confinePath(base(), "ghost", kStrict), base() / "ghost");
    // A missing path fails here with the filesystem's own error, not with either rules text.
    EXPECT_THROW(confinePath(base(), "missing", kStrict), fs::filesystem_error);
    try {
        confinePath(base(), "link", kStrict);
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "escapes");
    }
}

}  // namespace
