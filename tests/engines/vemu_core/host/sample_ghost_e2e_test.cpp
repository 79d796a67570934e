// The sample ghost that scripts/run-sample.sh shows, kept working: its
// CP932 and UTF-8 dictionaries, its SHIORI events and its PLUGIN answer.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/engine_session.h"

namespace {

using nlohmann::json;
using vemu_test::EngineSession;

// lexically_normal folds any . or .. parts, so the path string matches the paths the engine
// reports after loading.
std::string sampleGhost() {
    return (std::filesystem::path(TAVRA_SOURCE_DIR) / "samples/ghost").lexically_normal().string();
}

std::string valueOf(const std::string& reply) {
    const json parsed = json::parse(reply);
    return parsed.value("value", std::string("<none>"));
}

TEST(SampleGhostE2E, LoadsAndAnswersEventsAndAPluginRequest) {
    EngineSession s;
    const std::string ghost = sampleGhost();
    // The variables are saved at unload: keep them out of the source tree.
    const json load{{"cmd", "load"},
                    {"ghost_root", ghost},
                    {"save_file", s.ghostRoot() + "_variables.cfg"},
                    {"dic_entries",
                     {{{"path", "dic/crlf.dic"}, {"encoding", ""}},
                      {{"path", "dic/framework.dic"}, {"encoding", "utf-8"}},
                      {{"path", "dic/talk.dic"}, {"encoding", "utf-8"}},
                      {{"path", "dic/talk_cp932.dic"}, {"encoding", "Shift_JIS"}}}}};
    // The dictionaries are reported in the order listed, each as the ghost root joined with its
    // relative path.
    EXPECT_EQ(s.send(load),
              EngineSession::loadedReply({ghost + "/dic/crlf.dic", ghost + "/dic/framework.dic",
                                          ghost + "/dic/talk.dic", ghost + "/dic/talk_cp932.dic"}));

    const std::string boot = valueOf(s.send(EngineSession::requestCommand("OnBoot")));
    // OnBoot picks one of two talks, so either one is accepted.
    EXPECT_TRUE(boot == "\\0\\s[0]こんにちは。サンプルのゴーストです。\\e" ||
                boot == "\\0\\s[5]おはようございます！今日もよろしくね。\\e")
        << boot;
    // The count goes up between the two calls, so the ghost keeps its state across requests.
    EXPECT_EQ(valueOf(s.send(EngineSession::requestCommand("OnMouseDoubleClick"))),
              "\\0\\s[2]つつかれたのは1回目です～。\\e");
    EXPECT_EQ(valueOf(s.send(EngineSession::requestCommand("OnMouseDoubleClick"))),
              "\\0\\s[2]つつかれたのは2回目です～。\\e");
    // Under NOTIFY the ghost's framework answers 204 with its own Sender header and an empty value
    // field.
    EXPECT_EQ(
        s.send(EngineSession::requestCommand("OnSecondChange", {}, "NOTIFY")),
        R"({"headers":{"Charset":"UTF-8","Sender":"SampleGhost"},"ok":true,"status":204,"value":""})");
    // The framework answers the PLUGIN menu event with a Script header, and the wire is passed on
    // whole.
    EXPECT_EQ(
        s.send(json{{"cmd", "plugin_request"},
                    {"wire", "GET PLUGIN/2.0\r\nCharset: UTF-8\r\nID: OnMenuExec\r\n\r\n"}}),
        R"({"ok":true,"status":200,"wire":"PLUGIN/2.0 200 OK\r\nCharset: UTF-8\r\nScript: \\0\\s[0]You opened the menu of the sample plug-in.\\e\r\n\r\n"})");
    EXPECT_EQ(
        s.send(json{{"cmd", "plugin_request"},
                    {"wire", "NOTIFY PLUGIN/2.0\r\nID: OnOtherEvent\r\n\r\n"}}),
        R"({"ok":true,"status":204,"wire":"PLUGIN/2.0 204 No Content\r\nCharset: UTF-8\r\n\r\n"})");
    EXPECT_EQ(s.send(json{{"cmd", "load_messages"}, {"message_path", ghost + "/messages.txt"}}),
              R"({"ok":true,"status":200})");
    // Unload must succeed before the input is closed, and the engine must then exit with status 0.
    EXPECT_EQ(s.exchange(R"({"cmd":"unload"})"), R"({"ok":true,"status":200})");
    EXPECT_EQ(s.engine().closeInputAndWait(), 0);
}

}  // namespace
