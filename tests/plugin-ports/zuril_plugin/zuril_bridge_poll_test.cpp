// Polls of the built bundle against the stand-in bridge: the query, reply
// framing and time limit, the snapshot's checks, the play tracking and the
// script template, and where the port comes from.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <chrono>

#include "base/unique_fd.h"
#include "support/plugin_test_texts.h"
#include "zuril_plugin_fixture.h"

namespace tavra::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// The exact query line, with its LF, that each poll must send; the first test compares it byte for
// byte.
const std::string kQuery =
    R"({"protocol":"tavra-zuril-dde/1","service":"ZURIL","topic":"ZURIL","query":"snapshot"})"
    "\n";
const std::string kUnavailable = errorAnswer("zuril_bridge_unavailable");
// The built-in script for the title Song, which playerInstance gives when no title is passed.
const std::string kBuiltInSong = scriptAnswer("\\0\\s[0]Song\\n\\e");

// One playing instance, with id p unless another is given.
json playing(const std::string& file, const std::string& id = "p") {
    return json::array({playerInstance(id, "play", file)});
}

using ZurilBridgePoll = ZurilPluginTest;

TEST_F(ZurilBridgePoll, SendsTheQueryAndReadsOneLine) {
    // An empty instance list on the first poll is only recorded, so the answer is 204.
    EXPECT_EQ(pollWith(json::array()), kNoContent);
    ASSERT_EQ(bridge.queries().size(), 1u);
    EXPECT_EQ(bridge.queries()[0], kQuery);
    EXPECT_EQ(kQuery.size(), 86u);
}

TEST_F(ZurilBridgePoll, AReplyMayArriveInPieces) {
    const std::string line = snapshotText(playing("a.mid")) + "\n";
    // Three chunks sent 50 ms apart must be joined into one line.
    bridge.enqueue({{line.substr(0, 5), line.substr(5, 30), line.substr(35)}, 50ms, false});
    EXPECT_EQ(poll(), kNoContent);
    // The LF arrives 100 ms after the rest while the connection stays open, so the line ends at
    // the LF, not at the close.
    bridge.enqueue({{line.substr(0, line.size() - 1), "\n"}, 100ms, true});
    EXPECT_EQ(poll(), kNoContent);
    // A CR before the LF is JSON white space.
    bridge.enqueueLine(snapshotText(playing("b.mid")) + "\r");
    // The earlier polls recorded a.mid, so b.mid is news.
    EXPECT_EQ(poll(), kBuiltInSong);
}

TEST_F(ZurilBridgePoll, ABridgeThatNeverAnswersTimesOutAfterTwoSeconds) {
    bridge.enqueue({{}, 0ms, true});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(poll(), kUnavailable);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // At least 1.9 s must pass, leaving slack around the two-second limit, and the bound of 10 s
    // shows the poll does not hang.
    EXPECT_GE(elapsed, 1900ms);
    EXPECT_LT(elapsed, 10s);
    // Half a line and then silence runs into the same limit.
    bridge.enqueue({{"{\"protocol\":"}, 0ms, true});
    EXPECT_EQ(poll(), kUnavailable);
}

TEST_F(ZurilBridgePoll, BrokenFramingMakesTheBridgeUnavailable) {
    const std::string line = snapshotText(json::array());
    const std::vector<BridgeAnswer> answers{
        {{}, 0ms, false},                                     // closed without a word
        {{line}, 0ms, false},                                 // closed before the LF
        {{line + "\n" + line + "\n"}, 0ms, false},            // a second line in the same read
        {{line + "\nx"}, 0ms, true},                          // anything after the LF
        {{"\n"}, 0ms, false},                                 // an empty line
        {{"not json\n"}, 0ms, false},
        {{"[1, 2]\n"}, 0ms, false},                           // JSON but no object
        {{"\"text\"\n"}, 0ms, false},
        {{"{\"protocol\": \"\xff\"}\n"}, 0ms, false},         // not UTF-8
        {{std::string(500'000, '[') + std::string(500'000, ']') + "\n"}, 0ms, false},
    };
    // Each broken reply gives zuril_bridge_unavailable: no LF before the close, more than one
    // line, bytes after the LF, an empty line, text that is not a JSON object, invalid UTF-8, or
    // nesting too deep.
    for (const BridgeAnswer& answer : answers) {
        bridge.enqueue(answer);
        EXPECT_EQ(poll(), kUnavailable) << ::testing::PrintToString(answer.chunks);
    }
}

TEST_F(ZurilBridgePoll, TheReplyMayHaveOneMebibyteWithItsLfAndNoMore) {
    const std::string line = snapshotText(json::array());
    // Line plus padding is 1,048,575 bytes, so with the LF the reply is exactly 1 MiB; the extra
    // blank makes it one byte over.
    const std::string padding(1'048'576 - line.size() - 1, ' ');
    bridge.enqueueLine(line + padding);
    EXPECT_EQ(poll(), kNoContent);
    bridge.enqueueLine(line + padding + " ");
    EXPECT_EQ(poll(), kUnavailable);
    // A line that never ends is given up once it passes the limit.
    bridge.enqueue({{std::string(1'100'000, ' ')}, 0ms, true});
    EXPECT_EQ(poll(), kUnavailable);
}

TEST_F(ZurilBridgePoll, DeepNestingInsideASnapshotIsNoProblem) {
    std::string line = snapshotText(json::array());
    line.pop_back();  // the closing brace
    // An extra member nested 100,000 deep is accepted inside a snapshot object, while a reply made
    // of nothing but deep nesting is refused in the next test.
    bridge.enqueueLine(line + ",\"extra\":" + std::string(100'000, '[') + std::string(100'000, ']') + "}");
    EXPECT_EQ(poll(), kNoContent);
}

TEST_F(ZurilBridgePoll, AReplyThatIsNothingButDeepNestingIsUnavailable) {
    bridge.enqueueLine(std::string(500'000, '[') + std::string(500'000, ']'));
    EXPECT_EQ(poll(), kUnavailable);
}

TEST_F(ZurilBridgePoll, NoListenerMakesTheBridgeUnavailable) {
    // A port that was just free: nothing listens there now.
    base::UniqueFd probe(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(probe.get(), reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(::getsockname(probe.get(), reinterpret_cast<sockaddr*>(&address), &size), 0);
    const int port = ntohs(address.sin_port);
    probe.reset();
    // The plugin reads this port from the variable and finds nothing listening there.
    setenv(kPortVariable, std::to_string(port).c_str(), 1);
    EXPECT_EQ(poll(), kUnavailable);
}

TEST_F(ZurilBridgePoll, RejectedSnapshotsAnswerTheirCodeAndLeaveTheMemoryAlone) {
    // Records a.mid, which no rejected snapshot below may replace.
    EXPECT_EQ(pollWith(playing("a.mid")), kNoContent);

    json withError = snapshotObject(playing("b.mid"));
    withError["error"] = nullptr;
    json tooMany = json::array();
    // 33 instances, one more than the 32 that are accepted in the next test.
    for (int i = 0; i < 33; ++i) tooMany.push_back(playerInstance("p" + std::to_string(i), "play", "b.mid"));
    json longTitle = playing("b.mid");
    // 8193 bytes, one more than the 8192-byte title that the template test uses without rejection.
    longTitle[0]["gettitle"] = std::string(8193, 't');
    // Two instances with the same id p.
    const json twice = json::array({playerInstance("p", "play", "b.mid"), playerInstance("p", "play", "c.mid")});

    const std::pair<std::string, std::string> rejected[] = {
        {withError.dump(), errorAnswer("zuril_bridge_invalid_snapshot")},
        {snapshotText(tooMany), errorAnswer("zuril_bridge_invalid_snapshot")},
        {snapshotText(longTitle), errorAnswer("zuril_bridge_invalid_instance")},
        {snapshotText(twice), errorAnswer("zuril_bridge_duplicate_instance")},
        {snapshotText(playing("b.mid", "")), errorAnswer("zuril_bridge_duplicate_instance")},
        // A new session in a rejected snapshot does not count either.
        {snapshotText(twice, "s2"), errorAnswer("zuril_bridge_duplicate_instance")},
    };
    for (const auto& [line, answer] : rejected) {
        bridge.enqueueLine(line);
        EXPECT_EQ(poll(), answer) << line.substr(0, 200);
    }
    // a.mid is still what the memory holds, so b.mid is news.
    EXPECT_EQ(pollWith(playing("b.mid")), kBuiltInSong);
}

TEST_F(ZurilBridgePoll, ThirtyTwoInstancesAreAccepted) {
    json instances = json::array();
    for (int i = 0; i < 32; ++i) instances.push_back(playerInstance("p" + std::to_string(i), "play", "a.mid"));
    EXPECT_EQ(pollWith(instances), kNoContent);
}

TEST_F(ZurilBridgePoll, ReportsEachNewFileOnce) {
    // Trace: a.mid is recorded, repeated, then b.mid is reported once; after a stop, the same
    // b.mid is reported again.
    EXPECT_EQ(pollWith(playing("a.mid")), kNoContent);
    EXPECT_EQ(pollWith(playing("a.mid")), kNoContent);
    EXPECT_EQ(pollWith(playing("b.mid")), kBuiltInSong);
    EXPECT_EQ(pollWith(playing("b.mid")), kNoContent);
    EXPECT_EQ(pollWith(json::array({playerInstance("p", "stop", "b.mid")})), kNoContent);
    EXPECT_EQ(pollWith(playing("b.mid")), kBuiltInSong);
}

TEST_F(ZurilBridgePoll, TwoChangesInOnePollAreReportedOneAfterTheOther) {
    const auto both = [](const std::string& first, const std::string& second) {
        return json::array({playerInstance("p", "play", first, "First"), playerInstance("q", "play", second, "Second")});
    };
    EXPECT_EQ(pollWith(both("a.mid", "x.mid")), kNoContent);
    // Only p's change is reported; q's change waits for the next poll of the same snapshot.
    EXPECT_EQ(pollWith(both("b.mid", "y.mid")), scriptAnswer("\\0\\s[0]First\\n\\e"));
    EXPECT_EQ(pollWith(both("b.mid", "y.mid")), scriptAnswer("\\0\\s[0]Second\\n\\e"));
    EXPECT_EQ(pollWith(both("b.mid", "y.mid")), kNoContent);
}

TEST_F(ZurilBridgePoll, ANewSessionOnlyRecords) {
    EXPECT_EQ(pollWith(playing("a.mid")), kNoContent);
    // The new session's first snapshot is only recorded, the empty list clears the memory, and
    // c.mid is then reported again.
    EXPECT_EQ(pollWith(playing("b.mid"), "s2"), kNoContent);
    EXPECT_EQ(pollWith(playing("c.mid"), "s2"), kBuiltInSong);
    EXPECT_EQ(pollWith(json::array(), "s2"), kNoContent);
    EXPECT_EQ(pollWith(playing("c.mid"), "s2"), kBuiltInSong);
}

TEST_F(ZurilBridgePoll, ANotificationDropsTheScriptButKeepsTheChange) {
    EXPECT_EQ(pollWith(playing("a.mid")), kNoContent);
    bridge.enqueueLine(snapshotText(playing("b.mid")));
    // The notification tracks b.mid but drops its script, so the next poll with b.mid has nothing
    // new.
    EXPECT_EQ(plugin.request(kSecondChangeNotify), kNoContent);
    EXPECT_EQ(pollWith(playing("b.mid")), kNoContent);
    // Failures reach a notification unchanged.
    EXPECT_EQ(plugin.request(kSecondChangeNotify), kUnavailable);
}

TEST_F(ZurilBridgePoll, IdsDifferingOnlyInLineBreaksAreNotReportedAgainAndAgain) {
    const json instances = json::array({playerInstance("a\r", "play", "one.mid"),
                                        playerInstance("a\n", "play", "two.mid"),
                                        playerInstance(std::string("a\0", 2), "play", "three.mid")});
    // Four polls without a script show that the three ids keep three separate entries.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pollWith(instances), kNoContent) << i;
}

TEST_F(ZurilBridgePoll, TitlesAreMadeSafe) {
    EXPECT_EQ(pollWith(playing("a.mid")), kNoContent);
    const std::pair<std::string, std::string> titles[] = {
        {"C:\\Songs", "\\0\\s[0]C:\\\\Songs\\n\\e"},
        {"one\r\ntwo", "\\0\\s[0]one  two\\n\\e"},
        {"", "\\0\\s[0]Unknown\\n\\e"},
        {kNipponUtf8, "\\0\\s[0]" + kNipponUtf8 + "\\n\\e"},
    };
    int n = 0;
    for (const auto& [title, script] : titles) {
        // Each title comes with a new file name, so every poll is a change.
        const std::string file = "f" + std::to_string(n++) + ".mid";
        EXPECT_EQ(pollWith(json::array({playerInstance("p", "play", file, title)})), scriptAnswer(script));
    }
}

TEST_F(ZurilBridgePoll, TheTemplateInResourcesShapesTheScript) {
    bundle.writeResource("sstp_sample.txt",
                         "#NeoWRD,NoWRD\r\nScript: \\0neo $title ($format)\\e\r\n"
                         "#NoWRD\r\nScript: \\0plain $title ($format)\\e\r\n");
    EXPECT_EQ(pollWith(playing("a.mid")), kNoContent);
    // dir/b.neo takes the NeoWRD line; c has no extension, so it gets NoWRD with MIDI.
    EXPECT_EQ(pollWith(playing("dir/b.neo")), scriptAnswer("\\0neo Song (NEO)\\e"));
    EXPECT_EQ(pollWith(playing("c")), scriptAnswer("\\0plain Song (MIDI)\\e"));

    // The payload copy wins, is read anew for every script, and may be in
    // code page 932.
    bundle.writeResource("payload/sstp_sample.txt", "#NoWRD\nScript: " + kNipponCp932 + " $format\n");
    EXPECT_EQ(pollWith(playing("d.kar")), scriptAnswer(kNipponUtf8 + " KAR"));

    // An expansion beyond 64 KiB gives no script, and the file counts as seen.
    bundle.writeResource("payload/sstp_sample.txt", "#NoWRD\nScript: " + std::string(40'000, '$') + "$title$title\n");
    // Only this one instance is sent in both polls below, so the second finds no change.
    json longTitle = playing("e.mid");
    // Every backslash of the title doubles: 40,000 + 2 * 16,384 bytes.
    longTitle[0]["gettitle"] = std::string(8192, '\\');
    EXPECT_EQ(pollWith(json::array({longTitle[0]})), kNoContent);
    EXPECT_EQ(pollWith(json::array({longTitle[0]})), kNoContent);
}

TEST_F(ZurilBridgePoll, ThePortFileIsReadWhenTheVariableIsUnset) {
    unsetenv(kPortVariable);
    // With the variable unset and no port file, the answer is zuril_bridge_not_configured. A port
    // of 8080.5 in the file is refused as invalid.
    EXPECT_EQ(poll(), errorAnswer("zuril_bridge_not_configured"));
    bundle.writeResource("zuril-bridge.json", "{\"port\": " + std::to_string(bridge.port()) + "}");
    EXPECT_EQ(pollWith(json::array()), kNoContent);
    bundle.writeResource("zuril-bridge.json", "{\"port\": 8080.5}");
    EXPECT_EQ(poll(), errorAnswer("zuril_bridge_invalid_port"));
    // The variable, when set, wins over the file.
    setenv(kPortVariable, "65536", 1);
    bundle.writeResource("zuril-bridge.json", "{\"port\": " + std::to_string(bridge.port()) + "}");
    EXPECT_EQ(poll(), errorAnswer("zuril_bridge_invalid_port"));
    // Only the one successful poll connected; the refused ones never reached the bridge.
    EXPECT_EQ(bridge.queries().size(), 1u);
}

}  // namespace
}  // namespace tavra::testing
