/*
 * Tests MessageManager's catalogue loading. Each case writes a file into a temporary directory for
 * the test, loads it, and compares either the messages map (section name to key to text) or what
 * the load wrote to standard error. The load helper wraps every call in gtest's stderr capture, so
 * the log of one load can be compared whole. The cases set out the line rules. Section lines
 * !!!msgf, e, w, n and j open fatal, error, warning, note and log. An entry is a star, a word, a
 * blank, the key, " : " and the text. Any other line is skipped.
 */
#include "host/message_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

using Catalogue = std::map<std::string, std::map<std::string, std::string>>;
namespace fs = std::filesystem;

class MessageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and the test name make the directory unique to each test. remove_all
        // clears anything left by an earlier run that used the same seed.
        dir_ = fs::temp_directory_path() /
               ("message_manager_test_" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string write(const std::string& name, const std::string& content) {
        const fs::path path = dir_ / name;
        // Binary mode writes CRLF and other bytes exactly as given, which several cases depend on.
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    // Loads a file and returns what it wrote to standard error.
    std::string load(MessageManager& manager, const std::string& path, bool expected = true) {
        ::testing::internal::CaptureStderr();
        // The result is checked inside the capture, so the caller gets only the log text. The path
        // is attached to show which file failed.
        EXPECT_EQ(manager.load(path), expected) << path;
        return ::testing::internal::GetCapturedStderr();
    }

    fs::path dir_;
};

struct ParseCase {
    const char* what;
    std::string file;
    Catalogue expected;
};

TEST_F(MessageFiles, ParsesEntriesByTheLineRules) {
    // An empty expected catalogue means the line was not taken as an entry, or no section was open
    // when it came.
    const ParseCase cases[] = {
        {"plain entry", "!!!msge\n*E1 greet : Hello\n", {{"error", {{"greet", "Hello"}}}}},
        {"no blank after the colon", "!!!msge\n*E1 greet :Hello\n", {}},
        {"no word before the key", "!!!msge\n*greet : Hello\n", {}},
        {"extra blanks around the key",
         "!!!msge\n*E1  greet  : Hello\n",
         {{"error", {{"greet", "Hello"}}}}},
        {"leading blank of the text kept, trailing dropped",
         "!!!msge\n*E1 greet :  Hello  \n",
         {{"error", {{"greet", " Hello"}}}}},
        {"tabs trimmed from the key",
         "!!!msge\n*E1 \tgreet\t : Hi\n",
         {{"error", {{"greet", "Hi"}}}}},
        {"a tab is not the blank after the word", "!!!msge\n*E1\tgreet : Hi\n", {}},
        {"text keeps later separators", "!!!msge\n*E1 a : b : c\n", {{"error", {{"a", "b : c"}}}}},
        {"blank key is a key", "!!!msge\n*E1  : Hi\n", {{"error", {{"", "Hi"}}}}},
        {"upper-case section word opens nothing", "!!!MSGE\n*E1 greet : Hello\n", {}},
        {"unknown section word opens nothing", "!!!msgx\n*E1 greet : Hello\n", {}},
        {"words after the section word", "!!!msge error\n*E1 greet : Hello\n", {}},
        {"unknown section keeps the one before",
         "!!!msgw\n!!!msgx\n*W1 k : v\n",
         {{"warning", {{"k", "v"}}}}},
        {"entries before any section",
         "*E1 greet : Hello\n!!!msgn\n*N1 k : v\n",
         {{"note", {{"k", "v"}}}}},
        {"every section word",
         "!!!msgf\n*F a : 1\n!!!msge\n*E b : 2\n!!!msgw\n*W c : 3\n!!!msgn\n*N d : 4\n"
         "!!!msgj\n*J e : 5\n",
         {{"fatal", {{"a", "1"}}},
          {"error", {{"b", "2"}}},
          {"warning", {{"c", "3"}}},
          {"note", {{"d", "4"}}},
          {"log", {{"e", "5"}}}}},
        {"byte-order marks, CRLF, comments and trailing blanks",
         "\xEF\xBB\xBF!!!msge \t\r\n// *E1 hidden : x\r\n\xEF\xBB\xBF*E1 greet : Hi\r\n\r\n",
         {{"error", {{"greet", "Hi"}}}}},
        {"a later line of the same key wins",
         "!!!msge\n*E1 k : one\n*E2 k : two\n",
         {{"error", {{"k", "two"}}}}},
        {"last line without a newline", "!!!msgj\n*J1 k : v", {{"log", {{"k", "v"}}}}},
        {"other lines are skipped", "!!!msge\nplain text\n #x\n *E1 k : v\n!!\n", {}},
        {"a separator made of tabs is none", "!!!msge\n*E1 k\t:\tv\n", {}},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const ParseCase& c = cases[i];
        // Each case gets a fresh manager, because loads into one manager add up.
        MessageManager manager;
        // The captured log is dropped here; only the catalogue is compared.
        load(manager, write("case" + std::to_string(i) + ".txt", c.file));
        EXPECT_EQ(manager.messages, c.expected) << c.what;
    }
}

TEST_F(MessageFiles, LogsSectionsAndTotals) {
    MessageManager manager;
    const std::string log = load(
        manager, write("m.txt", "!!!msge\n*E1 a : x\n*E2 b : y\n!!!msgx\n!!!msgf\n*F1 c : z\n"));
    // The unknown !!!msgx line logs nothing. The totals line lists each section that has entries
    // as name=count, and each pair is followed by a blank.
    EXPECT_EQ(log,
              "[MessageManager] Entering section: error\n"
              "[MessageManager] Entering section: fatal\n"
              "[MessageManager] Loaded messages: error=2 fatal=1 \n");
}

TEST_F(MessageFiles, SectionWithoutEntriesIsNotListed) {
    MessageManager manager;
    // Entering the section is logged even though it gets no entries. The totals line then has
    // nothing after its colon.
    EXPECT_EQ(load(manager, write("m.txt", "!!!msgw\n")),
              "[MessageManager] Entering section: warning\n"
              "[MessageManager] Loaded messages: \n");
    EXPECT_TRUE(manager.messages.empty());
}

TEST_F(MessageFiles, LoadsAddUpAndEachStartsWithoutASection) {
    MessageManager manager;
    load(manager, write("first.txt", "!!!msge\n*E1 a : one\n*E2 b : two\n"));
    // The second file's entry before its own section line is skipped even
    // though the first file left "error" open.
    const std::string log = load(
        manager, write("second.txt", "*E9 lost : x\n!!!msge\n*E1 a : three\n!!!msgn\n*N1 c : n\n"));
    // a takes the second file's value, while b stays from the first file, so each load merges into
    // the existing catalogue.
    const Catalogue expected = {{"error", {{"a", "three"}, {"b", "two"}}}, {"note", {{"c", "n"}}}};
    EXPECT_EQ(manager.messages, expected);
    EXPECT_NE(log.find("[MessageManager] Loaded messages: error=2 note=1 \n"), std::string::npos)
        << log;

    // An empty file loads and reports the whole catalogue.
    EXPECT_EQ(load(manager, write("empty.txt", "")),
              "[MessageManager] Loaded messages: error=2 note=1 \n");
    EXPECT_EQ(manager.messages, expected);
}

TEST_F(MessageFiles, LoadingTheSameFileTwiceChangesNothing) {
    MessageManager manager;
    const std::string path = write("m.txt", "!!!msgf\n*F1 k : v\n!!!msgj\n*J1 x : y\n");
    load(manager, path);
    // Kept as a copy, because load changes manager.messages in place.
    const Catalogue once = manager.messages;
    load(manager, path);
    // Reading the same file again assigns the same values to the same keys, so the map stays
    // equal.
    EXPECT_EQ(manager.messages, once);
}

TEST_F(MessageFiles, UnreadablePathsFailWithALogLine) {
    MessageManager manager;
    const std::string missing = (dir_ / "missing.txt").string();
    // load returns false and logs the path exactly as it was given.
    EXPECT_EQ(load(manager, missing, false),
              "[MessageManager] Failed to open message file: " + missing + "\n");

    // A directory is no catalogue, even where the system lets it be opened.
    const std::string directory = dir_.string();
    EXPECT_EQ(load(manager, directory, false),
              "[MessageManager] Failed to open message file: " + directory + "\n");
    // The failed loads added nothing to the catalogue.
    EXPECT_TRUE(manager.messages.empty());
}

TEST(MessageManagerParse, ParsesTextDirectlyAndAlwaysSucceeds) {
    MessageManager manager;
    ::testing::internal::CaptureStderr();
    // No file is opened here, and the call returns true whatever the text holds.
    EXPECT_TRUE(manager.parseMessageTxt("!!!msgn\n*N1 k : v\n"));
    // The explicit length of 10 keeps the leading NUL byte. The const char* constructor would stop
    // at that byte.
    EXPECT_TRUE(manager.parseMessageTxt(std::string("\0\xFF garbage", 10)));
    ::testing::internal::GetCapturedStderr();
    // The unparseable text adds no entries and leaves the note from the first call in place.
    EXPECT_EQ(manager.messages, (Catalogue{{"note", {{"k", "v"}}}}));
}

}  // namespace
