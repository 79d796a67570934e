/*
 * Tests SaoriBackends, which opens shared libraries under module names, passes SAORI requests to
 * them and unloads them, along with normalizeModuleName. Each test copies prebuilt test libraries
 * into a temporary folder; those libraries append to saori.log there, so the tests read the log to
 * see which entry points ran, with which arguments and in which order. A module must be opened
 * before it can be asked or unloaded, and a failed open leaves nothing loaded.
 */
#include "vemu_adapter/saori_backends.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temporary_folder.h"
#include "support/test_programs.h"

namespace {

using tavra::vemu_adapter::normalizeModuleName;
using tavra::vemu_adapter::SaoriBackends;
namespace programs = tavra::testing::programs;

// Leading "./" or ".\" segments are dropped repeatedly, backslashes become slashes and letters
// become lower case; ".." and inner "./" are kept, e.g. ".\SAORI\Calc.dll" gives "saori/calc.dll".
TEST(SaoriModuleName, SlashesLeadingDotsAndCapitals) {
    const struct {
        const char* module;
        const char* expected;
    } cases[] = {
        {".\\SAORI\\Calc.dll", "saori/calc.dll"},
        {"./saori/calc.dll", "saori/calc.dll"},
        {"././x.dll", "x.dll"},
        {".\\.\\X.DLL", "x.dll"},
        {"../x", "../x"},
        {"a/./b", "a/./b"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizeModuleName(c.module), c.expected) << c.module;
}

class SaoriBackendsTest : public ::testing::Test {
protected:
    // copy_file throws if the target already exists, so each name may be placed only once per
    // test.
    std::filesystem::path place(const std::filesystem::path& library, const char* name) {
        const std::filesystem::path target = folder.path() / name;
        std::filesystem::copy_file(library, target);
        return target;
    }
    std::string log() const {
        // A missing log opens as a failed stream, and the empty iterator range yields "".
        std::ifstream in(folder.path() / "saori.log");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static std::string request(const std::string& command) {
        return "EXECUTE SAORI/1.0\r\nArgument0: " + command + "\r\nArgument1: hi\r\n\r\n";
    }

    tavra::testing::TemporaryFolder folder;
    SaoriBackends backends;
};

TEST_F(SaoriBackendsTest, LoadsWithItsFolderAnswersAndUnloadsUnderEitherSetOfNames) {
    const std::string prefix = folder.path().string() + "/";
    for (const auto& [library, tag] : {std::pair{programs::saoriBackend(), "plain"},
                                       std::pair{programs::saoriShortNames(), "short"}}) {
        SCOPED_TRACE(tag);
        std::filesystem::remove(folder.path() / "saori.log");
        // The load entry receives the library's folder with a trailing slash, as the expected log
        // shows.
        ASSERT_TRUE(backends.open("m", place(library, tag)));
        EXPECT_TRUE(backends.loaded("m"));
        EXPECT_EQ(backends.request("m", request("echo")),
                  "SAORI/1.0 200 OK\r\nCharset: UTF-8\r\nResult: hi\r\n\r\n");
        backends.unload("m");
        EXPECT_FALSE(backends.loaded("m"));
        const std::string t = tag;
        EXPECT_EQ(log(), t + " load " + prefix + "\n" + t + " request echo\n" + t + " unload\n");
    }
}

TEST_F(SaoriBackendsTest, LibrariesThatCannotServeAreClosedAtOnce) {
    // A missing file, a library without a request entry and one whose load reports failure all
    // make open return false.
    EXPECT_FALSE(backends.open("a", folder.path() / "missing.so"));
    EXPECT_FALSE(backends.open("b", place(programs::saoriNoRequest(), "norequest.so")));
    EXPECT_EQ(log(), "");  // no load entry called without a request entry
    EXPECT_FALSE(backends.open("c", place(programs::saoriLoadFails(), "loadfails.so")));
    EXPECT_EQ(log(), "loadfails load " + folder.path().string() + "/\n");
    EXPECT_FALSE(backends.loaded("a") || backends.loaded("b") || backends.loaded("c"));
}

TEST_F(SaoriBackendsTest, AnswersOverTheLimitOrMissingAreNone) {
    ASSERT_TRUE(backends.open("m", place(programs::saoriBackend(), "plain.so")));
    // "null", "toomuch" and "negative" give no answer, while "max" returns exactly 4'194'304
    // bytes, the largest accepted.
    EXPECT_FALSE(backends.request("m", request("null")));
    EXPECT_FALSE(backends.request("m", request("toomuch")));
    EXPECT_FALSE(backends.request("m", request("negative")));
    EXPECT_EQ(backends.request("m", request("max"))->size(), 4'194'304u);
}

TEST_F(SaoriBackendsTest, UnloadAllGoesInTheOrderOfTheModuleNames) {
    ASSERT_TRUE(backends.open("z", place(programs::saoriBackend(), "plain.so")));
    ASSERT_TRUE(backends.open("a", place(programs::saoriShortNames(), "short.so")));
    // "a" was opened after "z" but unloads first, so the order follows the names, not the opening.
    backends.unloadAll();
    const std::string text = log();
    EXPECT_LT(text.find("short unload"), text.find("plain unload"));
    EXPECT_NE(text.find("plain unload"), std::string::npos);
}

}  // namespace
