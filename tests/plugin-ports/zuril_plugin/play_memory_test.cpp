/*
 * Tests the play tracking: PlayMemory.track takes a snapshot and a script maker, records the first
 * snapshot of a session without asking for a script, and afterwards asks for at most one script
 * per call, for an instance whose playing file changed. The fixture's maker counts its calls and
 * can be switched to return empty scripts, so each test can tell whether a script was asked for.
 * The tests then check what the memory keeps through lastFiles, session and initialized. The
 * helpers build instances and snapshots, with a default session of s1.
 */
#include "zuril_plugin/play_memory.h"

#include <gtest/gtest.h>

namespace tavra::zuril {
namespace {

// Passes the file for both file fields, so whichever of them the tracking compares, it sees the
// same value; the title is fixed and wrd stays empty.
PlayerInstance instance(const std::string& id, const std::string& status, const std::string& file) {
    return {id, status, file, file, "Title", std::nullopt};
}

BridgeSnapshot snapshot(std::vector<PlayerInstance> instances, const std::string& session = "s1") {
    return {session, std::move(instances)};
}

// Tracks snapshots with a script maker that names the instance and file.
class PlayMemoryTest : public ::testing::Test {
protected:
    std::string track(const BridgeSnapshot& taken) {
        return memory.track(taken, [this](const PlayerInstance& played) {
            ++scripts;
            // The count rises even when the script is empty, so scripts shows how often the memory
            // asked for one: 2 in the empty-script test, where both instances changed.
            return makeEmptyScripts ? std::string() : played.id + "=" + played.fileName;
        });
    }

    PlayMemory memory;
    int scripts = 0;
    bool makeEmptyScripts = false;
};

// Trace: poll 1 records a.mid without a script, poll 2 sees no change, poll 3 sees b.mid and asks
// once, and poll 4 sees b.mid again, so scripts ends at 1.
TEST_F(PlayMemoryTest, TheFirstSnapshotRecordsThenOnlyANewFileIsReported) {
    EXPECT_EQ(track(snapshot({instance("p", "play", "a.mid")})), "");
    EXPECT_TRUE(memory.initialized());
    EXPECT_EQ(track(snapshot({instance("p", "play", "a.mid")})), "");
    EXPECT_EQ(track(snapshot({instance("p", "play", "b.mid")})), "p=b.mid");
    EXPECT_EQ(track(snapshot({instance("p", "play", "b.mid")})), "");
    EXPECT_EQ(scripts, 1);
}

TEST_F(PlayMemoryTest, StopThenPlayOfTheSameFileIsReported) {
    track(snapshot({instance("p", "play", "a.mid")}));
    EXPECT_EQ(track(snapshot({instance("p", "stop", "a.mid")})), "");
    // A stopped instance is remembered with an empty file, which is why the next play of the same
    // a.mid counts as a change.
    EXPECT_EQ(memory.lastFiles().at("p"), "");
    EXPECT_EQ(track(snapshot({instance("p", "play", "a.mid")})), "p=a.mid");
}

// With two changes, the first instance in snapshot order gets the script and q keeps its old file.
// Polling the same snapshot again therefore reports q, and then nothing.
TEST_F(PlayMemoryTest, OneScriptPerSnapshotAndTheOtherChangeComesNext) {
    track(snapshot({instance("p", "play", "a.mid"), instance("q", "play", "x.mid")}));
    const BridgeSnapshot bothChanged = snapshot({instance("p", "play", "b.mid"), instance("q", "play", "y.mid")});
    EXPECT_EQ(track(bothChanged), "p=b.mid");
    EXPECT_EQ(memory.lastFiles().at("q"), "x.mid");
    EXPECT_EQ(track(bothChanged), "q=y.mid");
    EXPECT_EQ(track(bothChanged), "");
}

TEST_F(PlayMemoryTest, AnEmptyScriptStillCountsTheFileAsSeenAndLetsTheNextInstanceTry) {
    track(snapshot({instance("p", "play", "a.mid"), instance("q", "play", "x.mid")}));
    makeEmptyScripts = true;
    // Both makers ran and both files were stored, so an empty script does not hold back the next
    // instance within the same poll.
    EXPECT_EQ(track(snapshot({instance("p", "play", "b.mid"), instance("q", "play", "y.mid")})), "");
    EXPECT_EQ(scripts, 2);
    EXPECT_EQ(memory.lastFiles().at("p"), "b.mid");
    EXPECT_EQ(memory.lastFiles().at("q"), "y.mid");
}

TEST_F(PlayMemoryTest, StatusDecidesWhatIsRemembered) {
    track(snapshot({instance("gone", "play", "g.mid"), instance("odd", "play", "o.mid"),
                    instance("quiet", "play", "q.mid")}));
    // An empty status forgets, another word keeps the old file, an absent
    // instance is dropped; a new instance that plays is a change.
    EXPECT_EQ(track(snapshot({instance("quiet", "", "q.mid"), instance("odd", "pause", "z.mid"),
                              instance("new", "play", "n.mid")})),
              "new=n.mid");
    // quiet (empty status) and gone (absent) are dropped, and odd keeps o.mid although it reported
    // z.mid with pause.
    const std::map<std::string, std::string> expected{{"odd", "o.mid"}, {"new", "n.mid"}};
    EXPECT_EQ(memory.lastFiles(), expected);
    // A status is compared after CR, LF and NUL became blanks.
    EXPECT_EQ(track(snapshot({instance("new", "play\n", "m.mid")})), "");
    EXPECT_EQ(memory.lastFiles().at("new"), "n.mid");
}

TEST_F(PlayMemoryTest, ANewSessionOnlyRecordsAndAnEmptySnapshotForgetsAll) {
    track(snapshot({instance("p", "play", "a.mid")}));
    // A snapshot from another session only records, so b.mid becomes the baseline without a
    // script, and c.mid in the same session is then news.
    EXPECT_EQ(track(snapshot({instance("p", "play", "b.mid")}, "s2")), "");
    EXPECT_EQ(memory.session(), "s2");
    EXPECT_EQ(track(snapshot({instance("p", "play", "c.mid")}, "s2")), "p=c.mid");
    // An empty instance list clears lastFiles, so c.mid is reported again even though it was the
    // last file before.
    EXPECT_EQ(track(snapshot({}, "s2")), "");
    EXPECT_TRUE(memory.lastFiles().empty());
    EXPECT_EQ(track(snapshot({instance("p", "play", "c.mid")}, "s2")), "p=c.mid");
}

TEST_F(PlayMemoryTest, ResetReturnsToTheStartingState) {
    track(snapshot({instance("p", "play", "a.mid")}));
    // After reset the next snapshot is again a first one and only records.
    memory.reset();
    EXPECT_FALSE(memory.initialized());
    EXPECT_EQ(memory.session(), "");
    EXPECT_TRUE(memory.lastFiles().empty());
    EXPECT_EQ(track(snapshot({instance("p", "play", "b.mid")})), "");
}

TEST_F(PlayMemoryTest, IdsThatDifferOnlyInLineBreaksOrNulAreKeptApart) {
    // The explicit length keeps the NUL; a plain literal would end the id before it.
    const std::string nulId("a\0", 2);
    const BridgeSnapshot playing = snapshot(
        {instance("a\r", "play", "one.mid"), instance("a\n", "play", "two.mid"), instance(nulId, "play", "three.mid")});
    track(playing);
    // Three keys means the ids are used as given; with their breaks and NUL turned into blanks,
    // all three would read "a " and collide.
    EXPECT_EQ(memory.lastFiles().size(), 3u);
    // Nothing changed, so nothing is reported, at this poll or any later one.
    EXPECT_EQ(track(playing), "");
    EXPECT_EQ(track(playing), "");
    EXPECT_EQ(scripts, 0);
}

TEST_F(PlayMemoryTest, FilesAreComparedInTheirSafeForm) {
    // The file is stored with CR turned into a blank, and an LF in the same place gives the same
    // safe form, so it is no change.
    track(snapshot({instance("p", "play", "a\r.mid")}));
    EXPECT_EQ(memory.lastFiles().at("p"), "a .mid");
    EXPECT_EQ(track(snapshot({instance("p", "play", "a\n.mid")})), "");
}

}  // namespace
}  // namespace tavra::zuril
