// Saved variables across engine sessions through the real vemu_core
// program: restored right after a load, saved when the unload command is
// handled, and not saved when the input simply ends.
#include <gtest/gtest.h>

#include <string>

#include "support/engine_session.h"
#include "files_test_ghost.h"

namespace {

using nlohmann::json;
using vemu_test::EngineSession;

// Each load adds one to visits and sets scratch, which is registered as temporary and so is never
// saved. Visits answers the count.
constexpr std::string_view kCounterDic =
    "load {\n"
    "    visits = visits + 1\n"
    "    scratch = \"not kept\"\n"
    "    REGISTERTEMPVAR(\"scratch\")\n"
    "}\n"
    "Visits {\n"
    "    visits\n"
    "}\n";

// The exact save after n visits. The absence of scratch shows the temporary variable was left out.
std::string savedVisits(int n) {
    return R"({"visits":{"delimiter":",","t":"i","v":)" + std::to_string(n) + "}}";
}

TEST(PersistenceSessionE2E, LoadUnloadLoadCarriesTheVariables) {
    EngineSession s;
    const std::string dic = s.writeGhostFile("main.dic", kCounterDic);
    const std::string saveFile = s.ghostRoot() + "/vemu_variable.cfg";

    ASSERT_EQ(s.send(s.loadCommand({{"main.dic", ""}})), EngineSession::loadedReply({dic}));
    EXPECT_EQ(s.send(EngineSession::requestCommand("Visits")), EngineSession::valueReply("1"));
    // Unload saves, so the next load restores 1 and Visits answers 2.
    EXPECT_EQ(s.exchange(R"({"cmd":"unload"})"), R"({"ok":true,"status":200})");
    EXPECT_EQ(TestGhost::readAt(saveFile), savedVisits(1));

    ASSERT_EQ(s.send(s.loadCommand({{"main.dic", ""}})), EngineSession::loadedReply({dic}));
    EXPECT_EQ(s.send(EngineSession::requestCommand("Visits")), EngineSession::valueReply("2"));
    EXPECT_EQ(s.exchange(R"({"cmd":"unload"})"), R"({"ok":true,"status":200})");
    EXPECT_EQ(TestGhost::readAt(saveFile), savedVisits(2));

    // A load that the input's end cuts off saves nothing.
    ASSERT_EQ(s.send(s.loadCommand({{"main.dic", ""}})), EngineSession::loadedReply({dic}));
    EXPECT_EQ(s.send(EngineSession::requestCommand("Visits")), EngineSession::valueReply("3"));
    // The engine exits with 0 once its input closes, yet the file still holds 2, so the third
    // visit is lost.
    EXPECT_EQ(s.engine().closeInputAndWait(), 0);
    EXPECT_EQ(TestGhost::readAt(saveFile), savedVisits(2));
}

TEST(PersistenceSessionE2E, HostSaveFileAndForeignFileRefusal) {
    EngineSession s;
    s.writeGhostFile("main.dic", kCounterDic);
    // The host file lies outside the ghost root and holds text that is not a save.
    const std::string hostFile = s.writeGhostFile("../state/vars.cfg", "not ours");

    json load = s.loadCommand({{"main.dic", ""}});
    // save_file in the load command sets the host save path.
    load["save_file"] = hostFile;
    ASSERT_EQ(json::parse(s.send(load)).value("ok", false), true);
    // Unload still answers ok although its save is refused. The file keeps its text, and the
    // refusal appears on stderr.
    EXPECT_EQ(s.exchange(R"({"cmd":"unload"})"), R"({"ok":true,"status":200})");
    EXPECT_EQ(TestGhost::readAt(hostFile), "not ours");
    EXPECT_EQ(s.engine().closeInputAndWait(), 0);
    EXPECT_NE(s.stderrText().find(
                  "[VEMU] SAVEVAR refused unsupported existing save format: " + hostFile + "\n"),
              std::string::npos);
}

}  // namespace
