// Reading values.dat (HBD2 and HBD1) and hoardbox_store.bin (THB1) at load,
// and writing values.dat, through the built bundle.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "hoardbox_host.h"

namespace tavra::testing {
namespace {

struct Record {
    std::string ghost, name, value;
};

// Four bytes, lowest first: 0x01020304 gives 04 03 02 01, and 1 gives 01 00 00 00.
std::string littleEndian(uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// Three 4-byte lengths, then the three texts; {"g", "a", "1"} takes 12 + 3 = 15 bytes.
std::string thb1Record(const Record& r) {
    return littleEndian(static_cast<uint32_t>(r.ghost.size())) +
           littleEndian(static_cast<uint32_t>(r.name.size())) +
           littleEndian(static_cast<uint32_t>(r.value.size())) + r.ghost + r.name + r.value;
}

// The count is passed separately from the records, so tests can declare more or fewer records than
// actually follow.
std::string thb1File(uint32_t count, const std::vector<Record>& records) {
    std::string file = "THB1" + littleEndian(count);
    for (const Record& r : records)
        file += thb1Record(r);
    return file;
}

// The older text form: each payload byte complemented, except the two whose
// complement would be a line end.
std::string hbd1Line(const std::string& payload) {
    std::string line;
    for (const char c : payload) {
        const auto b = static_cast<unsigned char>(c);
        // 0xFF - 0xF5 is 0x0A (LF) and 0xFF - 0xF2 is 0x0D (CR), so those two bytes map to 0xEE
        // and 0xED instead.
        line += static_cast<char>(b == 0xF5 ? 0xEE : b == 0xF2 ? 0xED : 0xFF - b);
    }
    return line + "\n";
}

class HoardboxStoreFiles : public ::testing::Test {
protected:
    // The fixture keeps its own loaded flag, so a test that ends unloaded is not unloaded again.
    ~HoardboxStoreFiles() override {
        if (loaded) host.unload();
    }

    void load() {
        ASSERT_EQ(host.load(), 1);
        loaded = true;
    }

    void unload() {
        host.unload();
        loaded = false;
    }

    // All pairs of the ghost as alternating names and values.
    std::string pairsOf(const std::string& ghost) {
        // __SYSTEM_ALL_DATA__ asks for every pair; the answer repeats the ghost as Reference0 and
        // lists the pairs from Reference1 on.
        return host.event("OnHoardboxRead", references(0, {ghost, "__SYSTEM_ALL_DATA__"}));
    }

    static std::string pairsAnswer(const std::string& ghost, const std::vector<std::string>& pairs) {
        return hoardboxAnswer(200, Headers{{"Event", "OnHoardboxRead"}, {"Target", "ghost"}} +
                                       references(0, {ghost}) + references(1, pairs));
    }

    std::string ghostList() { return host.event("OnHoardboxGhostList"); }

    static std::string ghostListAnswer(const std::vector<std::string>& ghosts) {
        return hoardboxAnswer(200, Headers{{"Event", "OnHoardboxGhostList"}, {"Target", "ghost"}} +
                                       references(0, ghosts));
    }

    HoardboxHost host;
    bool loaded = false;
};

TEST_F(HoardboxStoreFiles, WritesTheKnownStoreByteForByte) {
    load();
    // References are ghost, name, value: ghost a gets name b with value c.
    host.event("OnHoardboxWriteEx", references(0, {"a", "b", "c"}));
    unload();
    // LF line ends throughout, and the temporary file is gone after the save.
    EXPECT_EQ(host.readFile("values.dat"),
              "HBD2\n47484f53542a61\n4e414d455f2a62\n56414c55452a63\n");
    EXPECT_FALSE(host.hasFile("values.dat.tmp"));
}

TEST_F(HoardboxStoreFiles, WritesGhostsInTheOrderOfTheirFirstEntry) {
    load();
    host.event("OnHoardboxWriteEx", references(0, {"g1", "a", "1"}));
    host.event("OnHoardboxWriteEx", references(0, {"g2", "b", "2"}));
    host.event("OnHoardboxWriteEx", references(0, {"g1", "c", "3"}));
    unload();
    EXPECT_EQ(host.readFile("values.dat"),
              hbd2File({"GHOST*g1", "NAME_*a", "VALUE*1", "NAME_*c", "VALUE*3", "GHOST*g2",
                        "NAME_*b", "VALUE*2"}));
    load();
    // After reload the ghost list keeps the same first-entry order, and c joins g1's earlier pair.
    EXPECT_EQ(ghostList(), ghostListAnswer({"g1", "g2"}));
    EXPECT_EQ(pairsOf("g1"), pairsAnswer("g1", {"a", "1", "c", "3"}));
}

TEST_F(HoardboxStoreFiles, ReadsCrLfLineEndsAndUpperCaseDigits) {
    // CRLF ends, upper-case hex digits on some lines, and no LF after the last line must all still
    // read.
    host.writeFile("values.dat",
                   "HBD2\r\n47484F53542A61\r\n4E414D455F2A62\r\n56414c55452a63");  // no last LF
    load();
    EXPECT_EQ(pairsOf("a"), pairsAnswer("a", {"b", "c"}));
}

TEST_F(HoardboxStoreFiles, RecordRulesOfValuesDat) {
    std::string file = hbd2File({
        "NAME_*before", "VALUE*no ghost yet",      // a name before any ghost stores nothing
        "GHOST*", "NAME_*x", "VALUE*empty ghost",  // nor does an empty ghost
        "GHOST*g", "NAME_*a", "VALUE*1", "VALUE*second value ignored",
        "NAME_*dropped", "NAME_*b", "VALUE*2",     // a later name replaces the pending one
        "NAME_*pending", "GHOST*h", "VALUE*no name since ghost",
        "NAME_*c", std::string("VALUE*3\0tail", 12),  // a payload ends at its NUL
        "OTHER*ignored", "GHOS", "",
    });
    // Lines that are no hexadecimal text are skipped, with the records around them.
    file += "4e414d455f2a6\n";                           // odd length
    file += "4e414d455f2a7g\n";                          // not a digit
    file += "\n";                                        // empty
    // substr(5) drops the five-character HBD2 line; with no new GHOST, d goes to h, which stays
    // current across the skipped lines.
    file += hbd2File({"NAME_*d", "VALUE*4"}).substr(5);  // loads after them
    host.writeFile("values.dat", file);
    load();
    // Only g and h: the name before any ghost and the empty ghost stored nothing.
    EXPECT_EQ(ghostList(), ghostListAnswer({"g", "h"}));
    // b replaced the pending name dropped, and the second VALUE after a was ignored.
    EXPECT_EQ(pairsOf("g"), pairsAnswer("g", {"a", "1", "b", "2"}));
    // GHOST*h cleared the pending name, so the VALUE right after it stored nothing; c's value
    // stops at its NUL.
    EXPECT_EQ(pairsOf("h"), pairsAnswer("h", {"c", "3", "d", "4"}));
}

TEST_F(HoardboxStoreFiles, ReadsTheOlderTextForm) {
    host.writeFile("values.dat", "HBD1\n" + hbd1Line("GHOST*g") + hbd1Line("NAME_*a") +
                                     hbd1Line("VALUE*\xF5\xF2\x65"));
    load();
    EXPECT_EQ(pairsOf("g"), pairsAnswer("g", {"a", "\xF5\xF2\x65"}));
    // The bytes 0xEE, 0xED and 0x9A of a line stand for 0xF5, 0xF2 and 0x65.
    EXPECT_NE(host.readFile("values.dat").find("\xEE\xED\x9A\n"), std::string::npos);
    // The first change writes the current form.
    host.event("OnHoardboxWriteEx", references(0, {"g", "b", "2"}));
    // The change makes unload rewrite the whole store in the HBD2 form, the older pair included.
    unload();
    EXPECT_EQ(host.readFile("values.dat"), hbd2File({"GHOST*g", "NAME_*a", "VALUE*\xF5\xF2\x65",
                                                     "NAME_*b", "VALUE*2"}));
}

TEST_F(HoardboxStoreFiles, UnknownFirstLinesFallBackToTheBinaryStore) {
    const std::string legacy = thb1File(1, {{"old", "k", "v"}});
    // None of these is exactly an HBD2 or HBD1 first line: a bad version, a trailing space, lower
    // case, nothing at all, or a cut-off HBD.
    for (const char* first : {"HBD3\n", "HBD2 \n", "hbd2\n", "", "\n", "HBD"}) {
        // A fresh host per case has its own folder, so no file carries over between cases.
        HoardboxHost fresh;
        // substr(5) cuts the HBD2 line so that `first` takes its place.
        const std::string values = first + hbd2File({"GHOST*new", "NAME_*k", "VALUE*v"}).substr(5);
        fresh.writeFile("values.dat", values);
        fresh.writeFile("hoardbox_store.bin", legacy);
        ASSERT_EQ(fresh.load(), 1);
        EXPECT_EQ(fresh.event("OnHoardboxGhostList"), ghostListAnswer({"old"})) << first;
        // The binary store is only read; its values reach values.dat at the next save.
        fresh.unload();
        // The unrecognized values.dat is replaced by the binary store's values, even though
        // nothing was written.
        EXPECT_EQ(fresh.readFile("values.dat"), hbd2File({"GHOST*old", "NAME_*k", "VALUE*v"}));
        EXPECT_EQ(fresh.readFile("hoardbox_store.bin"), legacy);
    }
}

TEST_F(HoardboxStoreFiles, BinaryStoreIsReadWhenValuesDatIsMissing) {
    host.writeFile("hoardbox_store.bin",
                   thb1File(3, {{"g", "a", "1"}, {"h", "b", "2"}, {"g", "c", std::string("3\0x", 3)}}));
    load();
    // g is listed before h because g's first entry comes first; g's later record just adds to it.
    EXPECT_EQ(ghostList(), ghostListAnswer({"g", "h"}));
    EXPECT_EQ(pairsOf("g"), pairsAnswer("g", {"a", "1", "c", "3"}));
}

TEST_F(HoardboxStoreFiles, BinaryStoreRecordsBeforeDamageStay) {
    const std::vector<Record> good = {{"g", "a", "1"}, {"g", "b", "2"}};
    // Declares 5 records but holds only 2 good ones, so each case's tail is read as record 3
    // onward.
    const std::string head = thb1File(5, good);
    // Ghost and name may be 65536 bytes and a value 1048576; one byte more stops reading, while
    // exactly the limit still loads. The cut value keeps 16 bytes: 12 length bytes, g, x and 2 of
    // the 4 value bytes.
    const struct {
        const char* what;
        std::string rest;
        std::vector<std::string> pairs;
    } cases[] = {
        {"ghost too long", thb1Record({std::string(65537, 'g'), "x", "y"}), {"a", "1", "b", "2"}},
        {"name too long", thb1Record({"g", std::string(65537, 'n'), "y"}), {"a", "1", "b", "2"}},
        {"value too long", thb1Record({"g", "x", std::string(1048577, 'v')}), {"a", "1", "b", "2"}},
        {"longest fields", thb1Record({"g", std::string(65536, 'n'), std::string(1048576, 'v')}),
         {"a", "1", "b", "2", std::string(65536, 'n'), std::string(1048576, 'v')}},
        {"cut lengths", littleEndian(1) + littleEndian(1), {"a", "1", "b", "2"}},
        {"cut value", thb1Record({"g", "x", "yyyy"}).substr(0, 16), {"a", "1", "b", "2"}},
        {"empty ghost skipped", thb1Record({"", "x", "y"}) + thb1Record({"g", "z", "9"}),
         {"a", "1", "b", "2", "z", "9"}},
    };
    for (const auto& c : cases) {
        HoardboxHost fresh;
        fresh.writeFile("hoardbox_store.bin", head + c.rest);
        ASSERT_EQ(fresh.load(), 1);
        // Whatever the damage, the two good records stay.
        EXPECT_EQ(fresh.event("OnHoardboxRead", references(0, {"g", "__SYSTEM_ALL_DATA__"})),
                  pairsAnswer("g", c.pairs))
            << c.what;
    }
}

TEST_F(HoardboxStoreFiles, BinaryStoreWithoutRecordsOrMagicYieldsNothing) {
    // Cases: a count of 0 with a record after it, a wrong magic, a cut-off count, and an empty
    // file.
    for (const std::string& file : {thb1File(0, {{"g", "a", "1"}}),
                                    "THB2" + thb1File(1, {{"g", "a", "1"}}).substr(4),
                                    std::string("THB1\x01"), std::string()}) {
        HoardboxHost fresh;
        fresh.writeFile("hoardbox_store.bin", file);
        ASSERT_EQ(fresh.load(), 1);
        EXPECT_EQ(fresh.event("OnHoardboxGhostList"), ghostListAnswer({}));
        fresh.unload();
        EXPECT_FALSE(fresh.hasFile("values.dat")) << "nothing changed, nothing saved";
    }
}

TEST_F(HoardboxStoreFiles, BinaryStoreCountIsClampedNotRefused) {
    // Declares 200000 records and holds 150000; the read stops after 100000, so n99999 loads and
    // n100000 reads back empty.
    std::string file = "THB1" + littleEndian(200000);
    for (int i = 0; i < 150000; ++i)
        file += thb1Record({"g", "n" + std::to_string(i), "v"});
    host.writeFile("hoardbox_store.bin", file);
    load();
    EXPECT_EQ(host.event("OnHoardboxRead", references(0, {"g", "n0", "n99999", "n100000"})),
              pairsAnswer("g", {"n0", "v", "n99999", "v", "n100000", ""}));
}

TEST_F(HoardboxStoreFiles, DeletedEverythingStaysDeletedAfterReload) {
    host.writeFile("hoardbox_store.bin", thb1File(1, {{"g", "a", "1"}}));
    load();
    unload();  // the older store's values move to values.dat
    load();
    // An empty value removes a, the only entry, which leaves the store empty.
    host.event("OnHoardboxWriteEx", references(0, {"g", "a", ""}));
    unload();
    // An empty store saves as the HBD2 line alone.
    EXPECT_EQ(host.readFile("values.dat"), "HBD2\n");
    load();
    // The header-only values.dat is a known form, so the binary store's g does not come back.
    EXPECT_EQ(ghostList(), ghostListAnswer({}));
    unload();
    EXPECT_EQ(host.readFile("values.dat"), "HBD2\n");
}

TEST_F(HoardboxStoreFiles, KnownFormsWithoutRecordsKeepTheBinaryStoreAway) {
    // HBD1 without an LF, or HBD2 followed only by lines that yield no record, still count as
    // known forms.
    for (const std::string& values : {std::string("HBD2\n"), std::string("HBD1"),
                                      std::string("HBD2\nzz\n4e\n")}) {
        HoardboxHost fresh;
        fresh.writeFile("values.dat", values);
        fresh.writeFile("hoardbox_store.bin", thb1File(1, {{"g", "a", "1"}}));
        ASSERT_EQ(fresh.load(), 1);
        EXPECT_EQ(fresh.event("OnHoardboxGhostList"), ghostListAnswer({})) << values;
    }
}

TEST_F(HoardboxStoreFiles, LongValuesReadBackWhole) {
    std::string value;
    // A 300000-byte value followed by another pair checks that a long line neither cuts the value
    // nor swallows the next record.
    for (int i = 0; i < 300000; ++i)
        value += static_cast<char>('a' + i % 26);
    load();
    host.event("OnHoardboxWriteEx", references(0, {"g", "long", value, "after", "x"}));
    unload();
    load();
    EXPECT_EQ(pairsOf("g"), pairsAnswer("g", {"long", value, "after", "x"}));
}

}  // namespace
}  // namespace tavra::testing
