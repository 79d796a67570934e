/*
 * Checks the helpers that keep file access under a ghost root. isSafeRelativePath,
 * resolveGhostPath and isWithinPath work on the text alone. confineGhostPath and
 * confineResolvedPath resolve symbolic links on disk and return no value when the result would
 * leave the root. The ConfinementOnDisk fixture builds links that point inside, outside, in chains
 * and in a loop, and the tests run both link policies against them.
 */
#include "base/path_confinement.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "files_test_ghost.h"

namespace {

// Any ".." in the text is refused, even inside a name such as a..b, while a path starting with a
// backslash counts as relative, not absolute.
TEST(PathConfinement, SafeRelativePathRefusesEmptyAbsoluteAndDotDot) {
    struct Case {
        const char* path;
        bool safe;
    };
    const Case cases[] = {
        {"a.txt", true},        {"dir/sub/a.txt", true}, {"\\sub\\x.txt", true},
        {"./a", true},          {".hidden", true},       {"", false},
        {"/etc/passwd", false}, {"../x", false},         {"a/../b", false},
        {"a..b", false},        {"..", false},           {"\\..\\x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isSafeRelativePath(c.path), c.safe) << c.path;
}

TEST(PathConfinement, ResolveGhostPathJoinsAndNormalisesLexically) {
    struct Case {
        const char* root;
        const char* path;
        const char* expected;
    };
    // Backslashes become slashes, repeated separators collapse, and "." and "dir/.." fall away. An
    // absolute path replaces the root, and with an empty root these rows come back unchanged.
    const Case cases[] = {
        {"/g", "a/./b.txt", "/g/a/b.txt"},
        {"/g", "a\\b.txt", "/g/a/b.txt"},
        {"/g", "\\sub\\x.txt", "/g/sub/x.txt"},
        {"/g", "\\\\\\x", "/g/x"},
        {"/g/", "x", "/g/x"},
        {"/g/dic/..", "x", "/g/x"},
        {"/g", "/abs/x", "/abs/x"},
        {"", "rel/x", "rel/x"},
        {"", "./x", "./x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveGhostPath(c.root, c.path), c.expected) << c.root << " + " << c.path;
}

// Components are compared whole, so /gx is not inside /g even though it shares the prefix.
TEST(PathConfinement, WithinComparesWholeComponents) {
    EXPECT_TRUE(isWithinPath("/g", "/g"));
    EXPECT_TRUE(isWithinPath("/g", "/g/a/b"));
    EXPECT_TRUE(isWithinPath("/g/", "/g/a"));
    EXPECT_FALSE(isWithinPath("/g", "/gx/a"));
    EXPECT_FALSE(isWithinPath("/g/a", "/g"));
    // Relative paths: ".." past the outer path leaves it.
    EXPECT_TRUE(isWithinPath("", "a"));
    EXPECT_TRUE(isWithinPath("../a", "../a/b"));
    EXPECT_FALSE(isWithinPath("", ".."));
    EXPECT_FALSE(isWithinPath("", "../a"));
    // Two levels up lies outside one level up.
    EXPECT_FALSE(isWithinPath("..", "../.."));
}

// sub/a.txt is the only real file. out_dir and out_file point outside, and chain reaches out_dir
// in two hops. inside_link and inside_abs reach sub through relative and absolute targets.
// dangling_out names a missing file outside, back_out climbs out through sub, and loop_a and
// loop_b point at each other.
class ConfinementOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        ghost.mkdir("sub");
        ghost.write("sub/a.txt", "A");
        ghost.link("out_dir", ghost.outside());
        ghost.link("out_file", ghost.outside() / "secret.txt");
        ghost.link("chain", "out_dir");
        ghost.link("inside_link", "sub");
        ghost.link("inside_abs", ghost.at("sub"));
        ghost.link("dangling_out", ghost.outside() / "new.txt");
        ghost.link("back_out", "sub/../../outside");
        ghost.link("loop_a", "loop_b");
        ghost.link("loop_b", "loop_a");
    }

    // FollowAll resolves every link, the last one included.
    std::optional<std::string> follow(const std::string& path) {
        return confineGhostPath(ghost.rootText(), path, LinkPolicy::FollowAll);
    }
    // KeepLast leaves the last component unresolved, so the caller acts on the link itself.
    std::optional<std::string> keepLast(const std::string& path) {
        return confineGhostPath(ghost.rootText(), path, LinkPolicy::KeepLast);
    }

    TestGhost ghost;
};

TEST_F(ConfinementOnDisk, LinksLeadingOutOfTheRootAreRefused) {
    const char* refused[] = {
        "out_dir", "out_dir/secret.txt", "out_dir/new/deeper", "out_file",
        "chain",   "chain/secret.txt",   "dangling_out",       "back_out/secret.txt",
        "loop_a",  "../outside",         "/etc/passwd",        "",
    };
    for (const char* path : refused)
        EXPECT_EQ(follow(path), std::nullopt) << path;
    // The length is given so that the zero byte and what follows it stay in the string. A path
    // with an embedded zero is refused even when the part before it names a real file.
    EXPECT_EQ(follow(std::string("sub/a.txt\0../x", 14)), std::nullopt);
    EXPECT_EQ(follow(std::string("sub/a.txt\0x", 11)), std::nullopt);
}

// A missing tail below an inside link is kept and appended to the resolved folder, and "." gives
// the root itself.
TEST_F(ConfinementOnDisk, LinksInsideTheRootResolveToTheirTargets) {
    const std::string sub = ghost.at("sub").string();
    EXPECT_EQ(follow("inside_link/a.txt"), sub + "/a.txt");
    EXPECT_EQ(follow("inside_abs/a.txt"), sub + "/a.txt");
    EXPECT_EQ(follow("inside_link/missing/deeper"), sub + "/missing/deeper");
    EXPECT_EQ(follow("\\sub\\a.txt"), sub + "/a.txt");
    EXPECT_EQ(follow("."), ghost.rootText());
}

// The last link is returned as its own path even when it points outside or at nothing. Links
// earlier in the path are still followed and checked.
TEST_F(ConfinementOnDisk, KeepLastActsOnTheLinkItselfButResolvesItsFolder) {
    EXPECT_EQ(keepLast("out_dir"), ghost.at("out_dir").string());
    EXPECT_EQ(keepLast("out_file"), ghost.at("out_file").string());
    EXPECT_EQ(keepLast("dangling_out"), ghost.at("dangling_out").string());
    EXPECT_EQ(keepLast("inside_link/a.txt"), ghost.at("sub/a.txt").string());
    EXPECT_EQ(keepLast("out_dir/secret.txt"), std::nullopt);
    EXPECT_EQ(keepLast("chain/secret.txt"), std::nullopt);
    // The root itself is never the entry acted on.
    EXPECT_EQ(keepLast("."), std::nullopt);
    // Here the last entry is sub rather than the root, so it is accepted.
    EXPECT_EQ(keepLast("sub/."), ghost.at("sub").string());
}

// The alias lives outside the root and points at it. Results are reported under the real root, and
// out_file is still refused.
TEST_F(ConfinementOnDisk, RootBehindALinkIsResolvedToo) {
    const std::filesystem::path alias = ghost.outside() / "ghost_alias";
    std::filesystem::create_symlink(ghost.root(), alias);
    EXPECT_EQ(confineGhostPath(alias.string(), "sub/a.txt", LinkPolicy::FollowAll),
              ghost.at("sub/a.txt").string());
    EXPECT_EQ(confineGhostPath(alias.string(), "out_file", LinkPolicy::FollowAll), std::nullopt);
}

// confineResolvedPath takes an absolute path and checks where it lands after links are resolved.
TEST_F(ConfinementOnDisk, AbsolutePathsAreCheckedAfterResolution) {
    const std::string root = ghost.rootText();
    EXPECT_EQ(confineResolvedPath(root, ghost.at("sub/a.txt").string(), LinkPolicy::FollowAll),
              ghost.at("sub/a.txt").string());
    EXPECT_EQ(confineResolvedPath(root, ghost.outside().string(), LinkPolicy::FollowAll),
              std::nullopt);
    EXPECT_EQ(confineResolvedPath(root, "/etc", LinkPolicy::FollowAll), std::nullopt);
}

}  // namespace
