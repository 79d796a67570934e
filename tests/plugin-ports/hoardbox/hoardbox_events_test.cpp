// Every event of Hoardbox through its built bundle, answers compared whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "hoardbox_host.h"

namespace tavra::testing {
namespace {

// A new fixture, and so a new host, is built for every test, and SetUp requires the load to return
// 1 before the test body runs.
class HoardboxEvents : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(host.load(), 1); }

    // OnHoardboxWriteEx for the ghost with alternating names and values.
    std::string writeEx(const std::string& ghost, const std::vector<std::string>& pairs) {
        // The ghost goes in Reference0 and the pairs from Reference1 on; the tests that use it do
        // not check its answer.
        return host.event("OnHoardboxWriteEx", references(0, {ghost}) + references(1, pairs));
    }

    // OnHoardboxRead of all pairs of the ghost.
    std::string readAll(const std::string& ghost) {
        // The special name asks for every pair the ghost has.
        return host.event("OnHoardboxRead", references(0, {ghost, "__SYSTEM_ALL_DATA__"}));
    }

    // Expected 200 answer of a read: Event and Target headers, the ghost in Reference0, then the
    // name and value pairs from Reference1.
    static std::string readAnswer(const std::string& ghost, const std::vector<std::string>& pairs) {
        return hoardboxAnswer(200, Headers{{"Event", "OnHoardboxRead"}, {"Target", "ghost"}} +
                                       references(0, {ghost}) + references(1, pairs));
    }

    HoardboxHost host;
};

TEST_F(HoardboxEvents, VersionAnswersInAnyLetterCase) {
    // The id is matched ignoring letter case, and the answer carries the version in Value.
    for (const char* id : {"version", "VERSION", "Version", "vErSiOn"})
        EXPECT_EQ(host.event(id), hoardboxAnswer(200, {{"Value", "Hoardbox/1.2-tavra.3"}})) << id;
}

TEST_F(HoardboxEvents, MissingEmptyAndUnknownIds) {
    // A request without an ID line gets 400, while an ID that is empty or only blanks, like an
    // unknown one, gets 501; ids match whole, so "versions" and "OnHoardboxWriteExtra" are
    // unknown.
    EXPECT_EQ(host.request("GET PLUGIN/2.0M\r\nCharset: UTF-8\r\n\r\n"), hoardboxAnswer(400));
    EXPECT_EQ(host.request("GET PLUGIN/2.0M\r\nID:\r\n\r\n"), hoardboxAnswer(501));
    EXPECT_EQ(host.request("GET PLUGIN/2.0M\r\nID: \t \r\n\r\n"), hoardboxAnswer(501));
    EXPECT_EQ(host.event("OnSomethingElse"), hoardboxAnswer(501));
    EXPECT_EQ(host.event("versions"), hoardboxAnswer(501));
    EXPECT_EQ(host.event("OnHoardboxWriteExtra"), hoardboxAnswer(501));
    // Neither the start line nor the method matters.
    EXPECT_EQ(host.request("NOTIFY PLUGIN/2.0\r\nID: version\r\n\r\n"),
              hoardboxAnswer(200, {{"Value", "Hoardbox/1.2-tavra.3"}}));
}

TEST_F(HoardboxEvents, HeaderLinesAreFoundByTheirRules) {
    const std::string version = hoardboxAnswer(200, {{"Value", "Hoardbox/1.2-tavra.3"}});
    const struct {
        const char* request;
        // answer is either a full answer text or the short "400" or "501", which the loop below
        // expands with hoardboxAnswer.
        const char* answer;
    } cases[] = {
        // Names in any case, blanks and tabs trimmed at both ends.
        {"GET PLUGIN/2.0M\r\nid:\t version \t\r\n\r\n", version.c_str()},
        // The first matching line wins.
        {"GET PLUGIN/2.0M\r\nID: version\r\nID: OnNothing\r\n\r\n", version.c_str()},
        // The colon must follow the name at once.
        {"GET PLUGIN/2.0M\r\nID : version\r\n\r\n", "400"},
        {"GET PLUGIN/2.0M\r\nIDX: version\r\n\r\n", "400"},
        // Nothing after the empty line counts.
        {"GET PLUGIN/2.0M\r\n\r\nID: version\r\n\r\n", "400"},
        // The first line is read too, and a last line without CR LF as well.
        {"ID: version\r\n\r\n", version.c_str()},
        {"GET PLUGIN/2.0M\r\nID: version", version.c_str()},
        // A bare LF does not end a line: it stays in the value, or hides a
        // header that follows it.
        {"GET PLUGIN/2.0M\r\nID: version\nX: y\r\n\r\n", "501"},
        {"GET PLUGIN/2.0M\nID: version\r\n\r\n", "400"},
    };
    for (const auto& c : cases) {
        const std::string expected = std::strcmp(c.answer, "400") == 0   ? hoardboxAnswer(400)
                                     : std::strcmp(c.answer, "501") == 0 ? hoardboxAnswer(501)
                                                                          : c.answer;
        EXPECT_EQ(host.request(c.request), expected) << c.request;
    }
}

TEST_F(HoardboxEvents, RequestFramingAndResponseMemory) {
    // requestRaw calls the export directly: a null request gives null and sets the length to 0
    // even with a non-zero size, and a null length pointer gives null even for a valid request.
    PluginLibrary& plugin = host.library();
    long length = 99;
    EXPECT_EQ(plugin.requestRaw(nullptr, 10, &length), nullptr);
    EXPECT_EQ(length, 0);
    const std::string text = hoardboxRequest("version");
    EXPECT_EQ(plugin.requestRaw(text.data(), static_cast<long>(text.size()), nullptr), nullptr);

    // The length bounds the request, and so does its first NUL byte.
    const std::string withNul = std::string("GET PLUGIN/2.0M\r\n\0ID: version\r\n\r\n", 34);
    // The NUL is the 18th byte, right after "GET PLUGIN/2.0M\r\n" (17 bytes); 17 + 1 + 16 bytes of
    // "ID: version\r\n\r\n" make 34. The ID after the NUL is not read, so the answer is 400 as for
    // a missing ID.
    EXPECT_EQ(host.request(withNul), hoardboxAnswer(400));
    // Only the first 20 bytes are passed, so the length and not the text's own end bounds what is
    // read.
    EXPECT_EQ(host.request(std::string_view(text).substr(0, 20)), hoardboxAnswer(400));

    // The response stays valid until the next request; plugin_free leaves it.
    const char* response = plugin.requestRaw(text.data(), static_cast<long>(text.size()), &length);
    ASSERT_NE(response, nullptr);
    // The response is passed to plugin_free and then read; the expected text shows that
    // plugin_free leaves the response intact until the next request.
    auto freeEntry = reinterpret_cast<void (*)(void*)>(plugin.symbol("plugin_free"));
    ASSERT_NE(freeEntry, nullptr);
    freeEntry(const_cast<char*>(response));
    EXPECT_EQ(std::string(response, static_cast<size_t>(length)),
              hoardboxAnswer(200, {{"Value", "Hoardbox/1.2-tavra.3"}}));
}

// With a named sender the write lands in that ghost, so Mira gets color red.
TEST_F(HoardboxEvents, WritesGoToTheSenderOrDefaultBeforeAnyBoot) {
    const Headers colorRed = references(0, {"color", "red"});
    EXPECT_EQ(host.event("OnHoardboxWrite", Headers{{"Sender", "Mira"}} + colorRed),
              hoardboxAnswer(204));
    EXPECT_EQ(readAll("Mira"), readAnswer("Mira", {"color", "red"}));

    // Host, host, Tavra, TAVRA, an empty sender and no Sender header all write to "default". Each
    // pass overwrites the same name "from", and the last pass has no Sender, so default ends with
    // from = none and the ghost Host stays empty.
    for (const char* sender : std::initializer_list<const char*>{"Host", "host", "Tavra", "TAVRA", "", nullptr}) {
        const Headers from = sender != nullptr ? Headers{{"Sender", sender}} : Headers{};
        const Headers pair = references(0, {"from", sender != nullptr ? sender : "none"});
        EXPECT_EQ(host.event("OnHoardboxWrite", from + pair), hoardboxAnswer(204));
    }
    EXPECT_EQ(readAll("default"), readAnswer("default", {"from", "none"}));
    EXPECT_EQ(readAll("Host"), readAnswer("Host", {}));
}

TEST_F(HoardboxEvents, GhostBootChoosesTheGhostOfLaterWrites) {
    // Missing or empty: nothing changes.
    EXPECT_EQ(host.event("OnGhostBoot"), hoardboxAnswer(204));
    // OnGhostBoot reads the ghost from Reference1; an empty one keeps the current choice and
    // answers 204.
    EXPECT_EQ(host.event("OnGhostBoot", references(1, {""})), hoardboxAnswer(204));
    // A ghost without entries still becomes the current ghost.
    EXPECT_EQ(host.event("OnGhostBoot", references(1, {"Mira"})), hoardboxAnswer(204));
    // After booting Mira, this empty boot leaves Mira current, so the write with Sender Other goes
    // to Mira and Other stays empty.
    EXPECT_EQ(host.event("OnGhostBoot", references(1, {""})), hoardboxAnswer(204));
    EXPECT_EQ(host.event("OnHoardboxWrite", Headers{{"Sender", "Other"}} +
                                                references(0, {"a", "1", "b", "2"})),
              hoardboxAnswer(204));
    EXPECT_EQ(readAll("Mira"), readAnswer("Mira", {"a", "1", "b", "2"}));
    EXPECT_EQ(readAll("Other"), readAnswer("Other", {}));

    // Booting a ghost that has entries answers 200 with OnHoardboxReadNotify and all its pairs,
    // unlike the first boot of Mira, made while it had none; Reference0 plays no part.
    EXPECT_EQ(host.event("OnGhostBoot", references(0, {"Ignored"}) + references(1, {"Mira"})),
              hoardboxAnswer(200, Headers{{"Event", "OnHoardboxReadNotify"},
                                          {"EventOption", "notify"},
                                          {"Target", "ghost"}} +
                                      references(0, {"Mira", "a", "1", "b", "2"})));
}

TEST_F(HoardboxEvents, ReadAnswersNamesInTheirOrder) {
    // The pairs include one with an empty name, whose value is nameless.
    writeEx("Mira", {"color", "red", "", "nameless", "size", "9"});
    // Names come back in request order: a missing name gets an empty value and the empty name
    // returns its stored value, so one read covers all three cases.
    EXPECT_EQ(host.event("OnHoardboxRead", references(0, {"Mira", "size", "missing", "color", ""})),
              readAnswer("Mira", {"size", "9", "missing", "", "color", "red", "", "nameless"}));
    // All pairs, oldest first, with the special name in any case.
    EXPECT_EQ(host.event("OnHoardboxRead", references(0, {"Mira", "__system_all_data__"})),
              readAnswer("Mira", {"color", "red", "", "nameless", "size", "9"}));
    // No names: only the ghost.
    EXPECT_EQ(host.event("OnHoardboxRead", references(0, {"Mira"})), readAnswer("Mira", {}));
    // Names stop at the first missing index.
    EXPECT_EQ(host.event("OnHoardboxRead", references(0, {"Mira", "color"}) +
                                               references(3, {"size"})),
              readAnswer("Mira", {"color", "red"}));
    // Without a ghost in Reference0, or with an empty one, the read is refused with 400. In the
    // read just before, references(3, …) leaves Reference2 absent, so "size" is never read.
    EXPECT_EQ(host.event("OnHoardboxRead"), hoardboxAnswer(400));
    EXPECT_EQ(host.event("OnHoardboxRead", references(0, {""})), hoardboxAnswer(400));
}

TEST_F(HoardboxEvents, WritingUpdatesInPlaceAndAnEmptyValueDeletes) {
    // Writing a again keeps its first place, and b with an empty value is deleted, so the later
    // read of b gives an empty value.
    writeEx("Mira", {"a", "1", "b", "2", "c", "3"});
    writeEx("Mira", {"a", "one", "b", ""});
    EXPECT_EQ(readAll("Mira"), readAnswer("Mira", {"a", "one", "c", "3"}));
    EXPECT_EQ(host.event("OnHoardboxRead", references(0, {"Mira", "b"})), readAnswer("Mira", {"b", ""}));
    // A missing value header deletes as well.
    EXPECT_EQ(host.event("OnHoardboxWriteEx", references(0, {"Mira", "c"})), hoardboxAnswer(204));
    // Reference2 is absent, so c has no value and is deleted.
    EXPECT_EQ(readAll("Mira"), readAnswer("Mira", {"a", "one"}));
    // Ghosts and names are compared bytewise.
    writeEx("mira", {"A", "x"});
    // Writing to "mira" left "Mira" as it was, and "A" is a different name from "a".
    EXPECT_EQ(readAll("Mira"), readAnswer("Mira", {"a", "one"}));
    EXPECT_EQ(readAll("mira"), readAnswer("mira", {"A", "x"}));
}

TEST_F(HoardboxEvents, WriteListsEndAtTheFirstMissingName) {
    // Reference3 and Reference4 are absent, so the list ends after a and c is never stored.
    EXPECT_EQ(host.event("OnHoardboxWriteEx", references(0, {"Mira", "a", "1"}) +
                                                  references(5, {"c", "3"})),
              hoardboxAnswer(204));
    EXPECT_EQ(readAll("Mira"), readAnswer("Mira", {"a", "1"}));
    // An empty ghost in Reference0, or no Reference0, gives 400.
    EXPECT_EQ(host.event("OnHoardboxWriteEx", references(0, {""}) + references(1, {"a", "1"})),
              hoardboxAnswer(400));
    EXPECT_EQ(host.event("OnHoardboxWriteEx", references(1, {"a", "1"})), hoardboxAnswer(400));
}

// Names run up to Reference510 for OnHoardboxWrite and Reference511 for
// OnHoardboxWriteEx, each value at the index after its name.
TEST_F(HoardboxEvents, WriteNamesStopAtTheLastIndex) {
    // OnHoardboxWrite takes its ghost from Sender and names from Reference0; OnHoardboxWriteEx
    // takes the ghost from Reference0 and names from Reference1. Names are written at every second
    // index up to 515, each value right after its name.
    for (const auto& [id, first] : {std::pair<const char*, int>{"OnHoardboxWrite", 0},
                                    std::pair<const char*, int>{"OnHoardboxWriteEx", 1}}) {
        // The ghost name differs per event, so the two rounds share no entries.
        const std::string ghost = std::string("G") + id;
        Headers headers = {{"Sender", ghost}};
        if (first == 1) headers.emplace_back("Reference0", ghost);
        // For first 0 names sit at 0, 2, …, 514 and for first 1 at 1, 3, …, 515, so each round
        // sends names past its last accepted index.
        for (int index = first; index <= 515; index += 2) {
            headers.emplace_back("Reference" + std::to_string(index), "n" + std::to_string(index));
            headers.emplace_back("Reference" + std::to_string(index + 1), "v");
        }
        EXPECT_EQ(host.event(id, headers), hoardboxAnswer(204));
        const int lastName = first == 0 ? 510 : 511;
        // With lastName 510 the checks are n508 and n510, read as v, and n512, read empty because
        // it was never stored; with 511 they are n509, n511 and n513.
        for (int index : {lastName - 2, lastName, lastName + 2}) {
            const std::string name = "n" + std::to_string(index);
            EXPECT_EQ(host.event("OnHoardboxRead", references(0, {ghost, name})),
                      readAnswer(ghost, {name, index <= lastName ? "v" : ""}))
                << id << " " << name;
        }
    }
}

TEST_F(HoardboxEvents, LineBreaksInsideValuesComeBackAsBlanks) {
    // Reference2 holds a bare LF and Reference4 a bare CR inside its value.
    EXPECT_EQ(host.request("GET PLUGIN/2.0M\r\nID: OnHoardboxWriteEx\r\nReference0: Mira\r\n"
                           "Reference1: lf\r\nReference2: a\nb\r\n"
                           "Reference3: cr\r\nReference4: c\rd\r\n\r\n"),
              hoardboxAnswer(204));
    // Each bare break comes back as a blank: "a\nb" reads as "a b".
    EXPECT_EQ(readAll("Mira"), readAnswer("Mira", {"lf", "a b", "cr", "c d"}));
}

TEST_F(HoardboxEvents, GhostListNamesGhostsWithEntriesInFirstOrder) {
    const std::string empty =
        hoardboxAnswer(200, {{"Event", "OnHoardboxGhostList"}, {"Target", "ghost"}});
    // With no ghosts stored the answer has only the Event and Target headers.
    EXPECT_EQ(host.event("OnHoardboxGhostList"), empty);
    writeEx("B", {"x", "1"});
    writeEx("A", {"x", "1"});
    writeEx("B", {"y", "2"});
    writeEx("C", {"x", "1"});
    // Deleting A's only entry drops A from the list, and B's second write does not move it, so the
    // list is B, C in order of first write.
    writeEx("A", {"x", ""});
    EXPECT_EQ(host.event("OnHoardboxGhostList"),
              hoardboxAnswer(200, Headers{{"Event", "OnHoardboxGhostList"}, {"Target", "ghost"}} +
                                      references(0, {"B", "C"})));
}

TEST_F(HoardboxEvents, ReadNotifyTakesReferenceZeroElseTheWritersGhost) {
    writeEx("Mira", {"a", "1"});
    writeEx("default", {"d", "4"});
    const auto notify = [](const std::string& ghost, const std::vector<std::string>& pairs) {
        return hoardboxAnswer(200, Headers{{"Event", "OnHoardboxReadNotify"}, {"Target", "ghost"}} +
                                       references(0, {ghost}) + references(1, pairs));
    };
    // A ghost in Reference0 comes first; failing that, the Sender names the ghost.
    EXPECT_EQ(host.event("OnHoardboxReadNotify", references(0, {"Mira"})), notify("Mira", {"a", "1"}));
    EXPECT_EQ(host.event("OnHoardboxReadNotify", {{"Sender", "Mira"}}), notify("Mira", {"a", "1"}));
    // Sender Host with an empty Reference0 reads "default".
    EXPECT_EQ(host.event("OnHoardboxReadNotify", Headers{{"Sender", "Host"}} + references(0, {""})),
              notify("default", {"d", "4"}));
    // An unknown ghost answers 200 with its name and no pairs.
    EXPECT_EQ(host.event("OnHoardboxReadNotify", {{"Sender", "Nobody"}}), notify("Nobody", {}));
    host.event("OnGhostBoot", references(1, {"Mira"}));
    // After OnGhostBoot the booted ghost overrides the Sender.
    EXPECT_EQ(host.event("OnHoardboxReadNotify", {{"Sender", "Nobody"}}), notify("Mira", {"a", "1"}));
}

// In the cases below the path holds ".ext.ghost(G).key(K)": text before and after it is ignored,
// the leading dot may be left off, another segment may sit between ghost and key, and the ids
// OnGetProperty, property.get, pluginlist(x) and PLUGINLIST(whatever all read.
TEST_F(HoardboxEvents, PropertyReadsByPath) {
    writeEx("Mira", {"color", "red", "", "nameless"});
    const std::string red = hoardboxAnswer(200, {{"Value", "red"}});
    const struct {
        const char* id;
        const char* path;
        std::string answer;
    } cases[] = {
        {"OnGetProperty", ".ext.ghost(Mira).key(color)", red},
        {"property.get", "ext.ghost(Mira).key(color)", red},
        {"pluginlist(x)", "prefix.ext.ghost(Mira).key(color).suffix", red},
        {"PLUGINLIST(whatever", ".ext.ghost(Mira).key(color)", red},
        {"OnGetProperty", ".ext.ghost(Mira).other.key(color)", red},
        {"OnGetProperty", ".ext.ghost(Mira).key()", hoardboxAnswer(200, {{"Value", "nameless"}})},
        {"OnGetProperty", ".ext.ghost(Mira).key(size)", hoardboxAnswer(204)},
        {"OnGetProperty", ".ext.ghost(Nobody).key(color)", hoardboxAnswer(204)},
        {"OnGetProperty", "ghost(Mira).key(color)", hoardboxAnswer(400)},
        {"OnGetProperty", ".ext.ghost().key(color)", hoardboxAnswer(400)},
        {"OnGetProperty", ".ext.ghost(Mira.key(color)", hoardboxAnswer(400)},
        {"OnGetProperty", ".ext.ghost(Mira).key(color", hoardboxAnswer(400)},
        {"OnGetProperty", ".ext.ghost(Mira)", hoardboxAnswer(400)},
        {"OnGetProperty", ".ext.ghost(Mira)key(color)", hoardboxAnswer(400)},
    };
    // An empty key() reads the entry with the empty name; a missing key or ghost gives 204; an
    // empty ghost, an unclosed bracket, no key, no dot before key or no ext part gives 400.
    for (const auto& c : cases)
        EXPECT_EQ(host.event(c.id, references(0, {c.path})), c.answer) << c.id << " " << c.path;
    // No Reference0 at all gives 400.
    EXPECT_EQ(host.event("OnGetProperty"), hoardboxAnswer(400));
}

TEST_F(HoardboxEvents, PropertyWritesStoreAndDelete) {
    // The path is in Reference0 and the value in Reference1; without Reference1 the key is
    // deleted.
    EXPECT_EQ(host.event("OnSetProperty", references(0, {".ext.ghost(Mira).key(color)", "blue"})),
              hoardboxAnswer(204));
    EXPECT_EQ(host.event("property.set", references(0, {"ext.ghost(Mira).key(size)", "9"})),
              hoardboxAnswer(204));
    EXPECT_EQ(readAll("Mira"), readAnswer("Mira", {"color", "blue", "size", "9"}));
    EXPECT_EQ(host.event("OnSetProperty", references(0, {".ext.ghost(Mira).key(color)"})),
              hoardboxAnswer(204));
    EXPECT_EQ(readAll("Mira"), readAnswer("Mira", {"size", "9"}));
    // Badly formed paths are refused with 400 and store nothing.
    for (const char* path : {"ghost(Mira).key(a)", ".ext.ghost().key(a)", ".ext.ghost(Mira)"})
        EXPECT_EQ(host.event("OnSetProperty", references(0, {path, "x"})), hoardboxAnswer(400))
            << path;
    EXPECT_EQ(host.event("OnSetProperty"), hoardboxAnswer(400));
}

TEST(HoardboxExports, LoadAndUnloadAliasesWork) {
    // Outside the fixture the host is not loaded, so the test loads it through the load alias,
    // which takes only the folder path.
    HoardboxHost host;
    PluginLibrary& plugin = host.library();
    auto load = reinterpret_cast<int (*)(const char*)>(plugin.symbol("load"));
    auto unload = reinterpret_cast<void (*)()>(plugin.symbol("unload"));
    ASSERT_NE(load, nullptr);
    ASSERT_NE(unload, nullptr);
    const std::string folder = host.folder().string() + "/";  // a trailing slash is kept single
    EXPECT_EQ(load(folder.c_str()), 1);
    host.event("OnHoardboxWriteEx", references(0, {"Mira", "a", "1"}));
    // Unloading writes the store, so values.dat holds the single pair in the form hbd2File builds.
    unload();
    EXPECT_EQ(host.readFile("values.dat"), hbd2File({"GHOST*Mira", "NAME_*a", "VALUE*1"}));
}

}  // namespace
}  // namespace tavra::testing
