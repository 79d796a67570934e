// Loading dictionaries through the engine: charsets and byte-order marks,
// files that fail, and #define across files.
#include <gtest/gtest.h>

#include "support/engine_session.h"

namespace {

using nlohmann::json;
using vemu_test::EngineSession;

// True when part occurs anywhere in text; the log checks use it because other lines surround the
// expected ones.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// CP932 bytes: "表" (0x95 0x5C, a trail byte that is a backslash in ASCII)
// and the full-width tilde (0x81 0x60), which CP932 reads as U+FF5E where
// plain Shift_JIS would give U+301C.
constexpr std::string_view kCp932Text = "\x95\x5C\x81\x60";
// The UTF-8 of the same two characters, 表 then U+FF5E.
constexpr std::string_view kUtf8Text = "\xE8\xA1\xA8\xEF\xBD\x9E";

// For ("F", "x") this gives F, a brace, the quoted x and a closing brace on three lines; text goes
// in unescaped, so a backslash in it reaches the dictionary parser as written.
std::string functionReturning(std::string_view name, std::string_view text) {
    return std::string(name) + " {\n    \"" + std::string(text) + "\"\n}\n";
}

// One load of file d.dic: declared is the charset given beside it in the load command, empty for
// none, and value is the reply expected from calling F.
struct CharsetCase {
    const char* name;
    std::string bytes;
    const char* declared;
    std::string value;
    const char* logLine;  // expected on standard error, or null
};

// Each case gets a fresh session, so a log line left by one case cannot make another pass, and
// d.dic is written anew for each.
TEST(DictionaryLoadingE2E, CharsetsAreDetectedDeclaredAndConverted) {
    // The unknown name shows in the log folded to 'eucjp'; a byte-order mark overrides the
    // declared Shift_JIS; only the detected, contradicted and unknown cases are checked for a log
    // line.
    const std::vector<CharsetCase> cases = {
        {"CP932 detected", functionReturning("F", kCp932Text), "", std::string(kUtf8Text),
         "[DictionaryManager] d.dic: detected CP932/Shift_JIS, converted to UTF-8\n"},
        {"CP932 declared as Shift_JIS", functionReturning("F", kCp932Text), "Shift_JIS",
         std::string(kUtf8Text), nullptr},
        {"UTF-8 declared as Shift_JIS", functionReturning("F", kUtf8Text), "Shift_JIS",
         std::string(kUtf8Text),
         "[DictionaryManager] WARNING: d.dic declared CP932 but content is valid UTF-8; using "
         "as UTF-8\n"},
        {"ASCII declared as sjis keeps its backslash", functionReturning("F", "a\\b"), "sjis",
         "a\\b", nullptr},
        {"CP932 declared as UTF-8", functionReturning("F", kCp932Text), "utf-8",
         std::string(kUtf8Text),
         "[DictionaryManager] WARNING: d.dic declared UTF-8 but contains invalid UTF-8; "
         "converted from CP932\n"},
        {"byte-order mark", "\xEF\xBB\xBF" + functionReturning("F", kUtf8Text), "Shift_JIS",
         std::string(kUtf8Text), nullptr},
        {"unknown charset name", functionReturning("F", kUtf8Text), "EUC-JP",
         std::string(kUtf8Text),
         "[DictionaryManager] Unknown encoding name 'eucjp', falling back to auto-detection\n"},
    };
    for (const CharsetCase& c : cases) {
        EngineSession s;
        const std::string path = s.writeGhostFile("d.dic", c.bytes);
        EXPECT_EQ(s.send(s.loadCommand({{"d.dic", c.declared}})),
                  EngineSession::loadedReply({path}))
            << c.name;
        EXPECT_EQ(s.send(EngineSession::requestCommand("F")), EngineSession::valueReply(c.value))
            << c.name;
        if (c.logLine) {
            EXPECT_TRUE(contains(s.stderrText(), c.logLine)) << c.name;
        }
    }
}

// The load's "encoding" field is the charset for entries that name none: a.dic is read as CP932,
// while b.dic's own utf-8 keeps its é.
TEST(DictionaryLoadingE2E, TheLoadDefaultCharsetAppliesToEntriesThatNameNone) {
    EngineSession s;
    const std::string a = s.writeGhostFile("a.dic", functionReturning("A", kCp932Text));
    const std::string b = s.writeGhostFile("b.dic", functionReturning("B", "\xC3\xA9"));
    json load = s.loadCommand({{"a.dic", ""}, {"b.dic", "utf-8"}});
    load["encoding"] = "cp932";
    EXPECT_EQ(s.send(load), EngineSession::loadedReply({a, b}));
    EXPECT_EQ(s.send(EngineSession::requestCommand("A")),
              EngineSession::valueReply(std::string(kUtf8Text)));
    EXPECT_EQ(s.send(EngineSession::requestCommand("B")), EngineSession::valueReply("\xC3\xA9"));
}

// Missing, unparsable and empty files each fail and are logged; a file holding only a byte-order
// mark loads, and the reply lists the two loaded files in the order given.
TEST(DictionaryLoadingE2E, FilesThatFailAreReportedAndSkipped) {
    EngineSession s;
    const std::string good = s.writeGhostFile("good.dic", functionReturning("Good", "yes"));
    s.writeGhostFile("bad.dic", "Broken (\n}\n");
    s.writeGhostFile("empty.dic", "");
    const std::string bomOnly = s.writeGhostFile("bom.dic", "\xEF\xBB\xBF");

    EXPECT_EQ(s.send(s.loadCommand({{"missing.dic", ""},
                                    {"bad.dic", ""},
                                    {"good.dic", ""},
                                    {"empty.dic", ""},
                                    {"bom.dic", ""}})),
              EngineSession::loadedReply({good, bomOnly}));
    EXPECT_EQ(s.send(EngineSession::requestCommand("Good")), EngineSession::valueReply("yes"));

    const std::string log = s.stderrText();
    // The missing file is logged first by its full joined path, then by its entry as given.
    EXPECT_TRUE(contains(log, "[DictionaryManager] Failed to open file: " + s.ghostRoot() +
                                  "/missing.dic\n[DictionaryManager] Failed to load file: "
                                  "missing.dic\n"));
    EXPECT_TRUE(contains(log,
                         "[DictionaryManager] Parse error: Expected '{' after function name "
                         "at line 1\n[DictionaryManager] Failed to parse: bad.dic\n"));
    EXPECT_TRUE(contains(log, "[DictionaryManager] Failed to load file: empty.dic\n"));
    // The totals count every entry: 2 loaded of 5, and 3 failed.
    EXPECT_TRUE(contains(log, "[DictionaryManager] Loaded 2/5 dictionaries in "));
    EXPECT_TRUE(contains(log, "[DictionaryManager] 3 failed\n"));
}

// When every file fails, the reply has ok false and status 500, and the interpreter from the
// earlier load is gone: Good answers empty and no file is listed.
TEST(DictionaryLoadingE2E, ALoadWhoseFilesAllFailIsRefusedAndLeavesNoFunctions) {
    EngineSession s;
    s.writeGhostFile("good.dic", functionReturning("Good", "yes"));
    s.writeGhostFile("bad.dic", "Broken (\n}\n");
    ASSERT_EQ(s.send(s.loadCommand({{"good.dic", ""}})),
              EngineSession::loadedReply({s.ghostRoot() + "/good.dic"}));
    EXPECT_EQ(s.send(s.loadCommand({{"bad.dic", ""}})), R"({"ok":false,"status":500})");
    // The failed load replaced the interpreter all the same.
    EXPECT_EQ(s.send(EngineSession::requestCommand("Good")), EngineSession::valueReply(""));
    EXPECT_EQ(s.exchange(R"({"cmd":"get_loaded_dics"})"), EngineSession::loadedReply({}));
    // Unloading after such a failed load still succeeds.
    EXPECT_EQ(s.exchange(R"({"cmd":"unload"})"), R"({"ok":true,"status":200})");
}

// Paths are root + "/" + entry with no cleaning, as the replies show: a root ending in "/" gives
// "root//a.dic", and an empty entry names the folder, which fails the load with status 500, while
// a load with no entries left succeeds.
TEST(DictionaryLoadingE2E, DicListsAreJoinedToTheGhostRootWithOneSlash) {
    EngineSession s;
    const std::string a = s.writeGhostFile("a.dic", functionReturning("A", "a"));
    // "dic_entries" that is no array makes the command read "dic".
    EXPECT_EQ(s.send(json{{"cmd", "load"},
                          {"ghost_root", s.ghostRoot()},
                          {"dic_entries", json::object()},
                          {"dic", {"a.dic"}}}),
              EngineSession::loadedReply({a}));
    // Entries without a text path are skipped, which leaves an empty list.
    EXPECT_EQ(s.send(json{{"cmd", "load"},
                          {"ghost_root", s.ghostRoot()},
                          {"dic_entries", {json{{"path", 3}}, json::object(), "a.dic"}}}),
              EngineSession::loadedReply({}));
    // An empty "dic" path names the ghost folder itself, which is no file.
    EXPECT_EQ(s.send(json{{"cmd", "load"}, {"ghost_root", s.ghostRoot()}, {"dic", {""}}}),
              R"({"ok":false,"status":500})");
    // A ghost root ending in "/" gets a second one.
    EXPECT_EQ(
        s.send(json{{"cmd", "load"}, {"ghost_root", s.ghostRoot() + "/"}, {"dic", {"a.dic"}}}),
        EngineSession::loadedReply({s.ghostRoot() + "//a.dic"}));
}

// #globaldefine carries GREETING into second.dic, loaded after first.dic, and is replaced inside
// string literals; #define LOCAL applies only in first.dic, so Second keeps the word LOCAL.
TEST(DictionaryLoadingE2E, GlobalDefinesReachLaterFilesAndLocalOnesDoNot) {
    EngineSession s;
    const std::string first = s.writeGhostFile(
        "first.dic",
        "#globaldefine GREETING hello\n#define LOCAL here\nFirst {\n    \"GREETING LOCAL\"\n}\n");
    const std::string second =
        s.writeGhostFile("second.dic", "Second {\n    \"GREETING LOCAL\"\n}\n");
    EXPECT_EQ(s.send(s.loadCommand({{"first.dic", ""}, {"second.dic", ""}})),
              EngineSession::loadedReply({first, second}));
    EXPECT_EQ(s.send(EngineSession::requestCommand("First")),
              EngineSession::valueReply("hello here"));
    EXPECT_EQ(s.send(EngineSession::requestCommand("Second")),
              EngineSession::valueReply("hello LOCAL"));
}

}  // namespace
