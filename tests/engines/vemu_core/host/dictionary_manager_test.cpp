/*
 * Drives DictionaryManager directly, with no engine process: the fixture gives each test a new
 * temporary folder and manager, and the tests write dictionaries there, load them, then check the
 * manager's interpreter and loaded-file list. The cases cover when an interpreter is present and
 * when it counts as loaded, settings that must outlive a reload, the path rules of DICLOAD and
 * DICUNLOAD, which files a load reads, and what a parse error leaves behind.
 */
#include "host/dictionary_manager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/vemu_process.h"

namespace {

using vemu_test::TempDir;

// gtest builds a new fixture object for each test, so the folder and manager carry no state from
// one test to the next.
class DictionaryManagerTest : public ::testing::Test {
protected:
    TempDir dir{"vemu_dm"};
    DictionaryManager manager;

    // Returns the written file's full path, the form getLoadedDicFiles reports.
    std::string write(const std::string& relative, const std::string& text) {
        return dir.write(relative, text);
    }

    std::string call(const std::string& name) { return manager.execute(name, {}); }
};

// A new manager holds an interpreter that is not loaded; a failed load keeps an interpreter but
// not a loaded one, a load of no files counts as success, and unload drops the interpreter
// entirely.
TEST_F(DictionaryManagerTest, OnlyASuccessfulLoadMakesALoadedInterpreter) {
    EXPECT_TRUE(manager.hasInterpreter());
    EXPECT_FALSE(manager.hasLoadedInterpreter());
    write("good.dic", "F {\n    \"f\"\n}\n");
    write("bad.dic", "F (\n");
    EXPECT_TRUE(manager.load({dir.path() + "/good.dic"}, "auto"));
    EXPECT_TRUE(manager.hasLoadedInterpreter());
    EXPECT_FALSE(manager.load({dir.path() + "/bad.dic"}, "auto"));
    EXPECT_TRUE(manager.hasInterpreter());
    EXPECT_FALSE(manager.hasLoadedInterpreter());
    EXPECT_TRUE(manager.load(std::vector<std::string>{}, "auto"));
    EXPECT_TRUE(manager.hasLoadedInterpreter());
    manager.unload();
    EXPECT_FALSE(manager.hasInterpreter());
    EXPECT_FALSE(manager.hasLoadedInterpreter());
}

TEST_F(DictionaryManagerTest, WithoutAnInterpreterEverythingAnswersEmpty) {
    manager.unload();
    EXPECT_FALSE(manager.hasFunction("F"));
    EXPECT_TRUE(manager.executeValue("F", {"a"}).isVoid());
    EXPECT_EQ(manager.execute("F", {}), "");
    EXPECT_FALSE(manager.dicLoad("a.dic", ""));
    EXPECT_FALSE(manager.dicUnload("a.dic"));
    manager.setMaxFunctionDepth(1);  // kept for the next interpreter
    ASSERT_TRUE(manager.load(std::vector<std::string>{}, "auto"));
    // The interpreter reports depth 1 as 2; the next test shows -5 as 32 and 0 as 0.
    EXPECT_EQ(manager.interpreter()->maxFunctionDepth(), 1 + 1);
}

// A fresh manager's interpreter and the one a load makes both list 196 built-in names, so a reload
// loses none of them.
TEST_F(DictionaryManagerTest, EveryInterpreterItMakesHasTheWholeBuiltInLibrary) {
    constexpr size_t kBuiltinNames = 196;
    EXPECT_EQ(manager.interpreter()->builtinNames().size(), kBuiltinNames);
    write("a.dic", "F {\n    STRLEN(\"abc\")\n}\n");
    ASSERT_TRUE(manager.load({dir.path() + "/a.dic"}, "auto"));
    EXPECT_EQ(manager.interpreter()->builtinNames().size(), kBuiltinNames);
    EXPECT_EQ(call("F"), "3");
}

// Ghost root, save file and depth set on the current interpreter are kept by the manager and given
// again to the interpreter the next load makes.
TEST_F(DictionaryManagerTest, SettingsReachTheCurrentAndEveryLaterInterpreter) {
    manager.setGhostRoot(dir.path());
    manager.setSaveFilePath("save.cfg");
    manager.setMaxFunctionDepth(-5);
    EXPECT_EQ(manager.interpreter()->ghostRootPath, dir.path());
    EXPECT_EQ(manager.interpreter()->saveFilePath, "save.cfg");
    EXPECT_EQ(manager.interpreter()->maxFunctionDepth(), 32);
    manager.setMaxFunctionDepth(0);
    ASSERT_TRUE(manager.load(std::vector<std::string>{}, "auto"));
    EXPECT_EQ(manager.interpreter()->ghostRootPath, dir.path());
    EXPECT_EQ(manager.interpreter()->saveFilePath, "save.cfg");
    EXPECT_EQ(manager.interpreter()->maxFunctionDepth(), 0);
}

// The arguments fill _argv and reference alike, _argc counts them, and the references stay on the
// interpreter after the call.
TEST_F(DictionaryManagerTest, ArgumentsAreAlsoTheReferences) {
    write("a.dic", "F {\n    \"%(_argv[0])%(reference[1])%(_argc)\"\n}\n");
    ASSERT_TRUE(manager.load({dir.path() + "/a.dic"}, "auto"));
    EXPECT_EQ(manager.execute("F", {"x", "y"}), "xy2");
    EXPECT_EQ(manager.interpreter()->references.size(), 2u);
}

TEST_F(DictionaryManagerTest, DicLoadAddsAFileUnderTheGhostRootWithTheLoadsGlobalDefines) {
    manager.setGhostRoot(dir.path());
    write("main.dic", "#globaldefine WHO ghost\nMain {\n    \"main\"\n}\n");
    write("sub/extra.dic", "Extra {\n    \"WHO extra\"\n}\n");
    write("sub/cp932.dic", "Kana {\n    \"\x82\xA0\"\n}\n");
    ASSERT_TRUE(manager.load({dir.path() + "/main.dic"}, "auto"));

    // Refused: an empty path, an absolute one, paths with "..", even one that would end inside the
    // folder, and a missing file.
    for (const char* refused : {"", "/etc/passwd", "../x.dic", "sub/../main.dic", "none.dic"})
        EXPECT_FALSE(manager.dicLoad(refused, "")) << refused;
    EXPECT_TRUE(manager.dicLoad("sub/extra.dic", ""));
    EXPECT_EQ(call("Extra"), "ghost extra");
    // Loaded again: a second source with a second declaration, listed once.
    EXPECT_TRUE(manager.dicLoad("sub/extra.dic", ""));
    // Both loaded copies of Extra now answer, so its text comes twice, and WHO from main.dic's
    // #globaldefine is replaced in each.
    EXPECT_EQ(call("Extra"), "ghost extraghost extra");
    // The charset argument works as in a load: Shift_JIS turns the CP932 bytes into UTF-8.
    EXPECT_TRUE(manager.dicLoad("sub/cp932.dic", "Shift_JIS"));
    EXPECT_EQ(call("Kana"), "\xE3\x81\x82");
    // Listed in load order, with the twice-loaded file only once.
    EXPECT_EQ(manager.getLoadedDicFiles(),
              (std::vector<std::string>{dir.path() + "/main.dic", dir.path() + "/sub/extra.dic",
                                        dir.path() + "/sub/cp932.dic"}));
}

// A script names the file, so DICLOAD reads only a regular file that lies in
// the ghost folder once links are followed; anything else fails the way a
// missing file does, before a byte of it is read.
TEST_F(DictionaryManagerTest, DicLoadKeepsToRegularFilesInsideTheGhostFolder) {
    const std::string ghost = dir.path() + "/ghost";
    write("outside/evil.dic", "Evil {\n    \"escaped\"\n}\n");
    write("ghost/main.dic", "Main {\n    \"main\"\n}\n");
    write("ghost/sub/inner.dic", "Inner {\n    \"inner\"\n}\n");
    namespace fs = std::filesystem;
    // evil.dic points out of the folder by a relative path, outdir is a folder outside, zero.dic a
    // device and inner.dic a link that stays inside; fifo.dic is a FIFO and folder.dic a folder.
    fs::create_symlink("../outside/evil.dic", ghost + "/evil.dic");
    fs::create_symlink(dir.path() + "/outside", ghost + "/outdir");
    fs::create_symlink("/dev/zero", ghost + "/zero.dic");
    fs::create_symlink("sub/inner.dic", ghost + "/inner.dic");
    ASSERT_EQ(::mkfifo((ghost + "/fifo.dic").c_str(), 0600), 0);
    fs::create_directory(ghost + "/folder.dic");
    manager.setGhostRoot(ghost);
    ASSERT_TRUE(manager.load({ghost + "/main.dic"}, "auto"));

    for (const char* refused :
         {"evil.dic", "outdir/evil.dic", "zero.dic", "fifo.dic", "folder.dic", "missing.dic"}) {
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(manager.dicLoad(refused, "")) << refused;
        // The whole captured output must be that one line, with the path joined to the ghost root,
        // so a refusal logs nothing more.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "[DictionaryManager] Failed to open file: " + ghost + "/" + refused + "\n");
    }
    EXPECT_FALSE(manager.hasFunction("Evil"));
    // A link that stays inside the folder is followed.
    EXPECT_TRUE(manager.dicLoad("inner.dic", ""));
    EXPECT_EQ(call("Inner"), "inner");
    // The file is listed under the link's path, not its target's.
    EXPECT_EQ(manager.getLoadedDicFiles(),
              (std::vector<std::string>{ghost + "/main.dic", ghost + "/inner.dic"}));
}

// The load command's files are named by the parent, wherever they lie, but
// only regular files are read: a device or a FIFO fails like a missing file.
TEST_F(DictionaryManagerTest, ALoadReadsOnlyRegularFiles) {
    write("main.dic", "Main {\n    \"main\"\n}\n");
    ASSERT_EQ(::mkfifo((dir.path() + "/fifo.dic").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir.path() + "/zero.dic");
    const std::vector<std::string> paths = {dir.path() + "/fifo.dic", dir.path() + "/zero.dic",
                                            dir.path() + "/main.dic"};
    ::testing::internal::CaptureStderr();
    // One regular file out of three is enough for this load to succeed; the FIFO and the device
    // are logged like missing files.
    EXPECT_TRUE(manager.load(paths, "auto"));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Failed to open file: " + paths[0] + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Failed to open file: " + paths[1] + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Loaded 1/3 dictionaries"), std::string::npos) << log;
    EXPECT_EQ(manager.getLoadedDicFiles(), (std::vector<std::string>{paths[2]}));
}

// Once both a.dic sources are gone, and for an empty name, dicUnload returns false.
TEST_F(DictionaryManagerTest, DicUnloadRemovesOnlyTheFileItUnloaded) {
    manager.setGhostRoot(dir.path());
    const std::string first = write("one/a.dic", "One {\n    \"one\"\n}\n");
    const std::string second = write("two/a.dic", "Two {\n    \"two\"\n}\n");
    const std::string other = write("b.dic", "B {\n    \"b\"\n}\n");
    ASSERT_TRUE(manager.load({first, second, other}, "auto"));

    // The first loaded source named a.dic goes, wherever the given path says
    // it lies; the other a.dic stays loaded and listed.
    EXPECT_TRUE(manager.dicUnload("elsewhere/a.dic"));
    EXPECT_FALSE(manager.hasFunction("One"));
    EXPECT_TRUE(manager.hasFunction("Two"));
    EXPECT_EQ(manager.getLoadedDicFiles(), (std::vector<std::string>{second, other}));

    EXPECT_TRUE(manager.dicUnload("a.dic"));
    EXPECT_FALSE(manager.hasFunction("Two"));
    EXPECT_EQ(manager.getLoadedDicFiles(), (std::vector<std::string>{other}));
    EXPECT_FALSE(manager.dicUnload("a.dic"));
    EXPECT_FALSE(manager.dicUnload(""));
}

// Good, parsed before the error in the same file, is not registered, and the file is not listed.
TEST_F(DictionaryManagerTest, AParseErrorRegistersNothingOfThatFile) {
    write("half.dic", "Good {\n    \"g\"\n}\nBad (\n");
    EXPECT_FALSE(manager.load({dir.path() + "/half.dic"}, "auto"));
    EXPECT_FALSE(manager.hasFunction("Good"));
    EXPECT_TRUE(manager.getLoadedDicFiles().empty());
}

}  // namespace
