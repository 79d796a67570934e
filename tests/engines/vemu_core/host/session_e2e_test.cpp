// A whole engine session over pipes: load, requests, plugin requests,
// get_loaded_dics, load_messages and unload, each reply compared whole.
#include <gtest/gtest.h>

#include "support/engine_session.h"

namespace {

using nlohmann::json;
using vemu_test::EngineSession;

// Raw CR LF bytes inside string literals are part of the string, which is how
// a dictionary writes its response texts.
constexpr std::string_view kMainDic =
    "request {\n"
    "    if \"PLUGIN/2.0\" _in_ _argv[0] {\n"
    "        \"PLUGIN/2.0 200 OK\r\nCharset: UTF-8\r\nScript: \\0plugin\\e\r\n\r\n\"\n"
    "    }\n"
    "    elseif \"ID: OnBoot\" _in_ _argv[0] {\n"
    "        \"SHIORI/3.0 200 OK\r\nCharset: UTF-8\r\nValue: \\0%(greeting)\\e\r\n\r\n\"\n"
    "    }\n"
    "    else {\n"
    "        \"\"\n"
    "    }\n"
    "}\n"
    "load {\n"
    "    greeting = \"loaded\"\n"
    "    loadpath = _argv[0]\n"
    "    count = 0\n"
    "}\n"
    "GetLoadPath {\n"
    "    loadpath\n"
    "}\n"
    "Count {\n"
    "    count = count + 1\n"
    "    count\n"
    "}\n";

// Whole-text comparison works because nlohmann::json keeps object keys sorted, so dump() writes
// headers, ok, status and value in that order. Value appears both as a header and as the top-level
// value.
std::string shioriReply(const std::string& value) {
    return json{{"headers", {{"Charset", "UTF-8"}, {"Value", value}}},
                {"ok", true},
                {"status", 200},
                {"value", value}}
        .dump();
}

// One engine runs every command in turn, so what the dictionary's load function sets (greeting,
// loadpath, count) must last through each request until unload.
TEST(EngineSessionE2E, LoadRequestPluginMessagesUnload) {
    EngineSession s;
    const std::string dic = s.writeGhostFile("main.dic", kMainDic);
    const std::string messages = s.writeGhostFile(
        "messages.txt", "!!!msge\n*E1 greet : Hello\n!!!msgw\n*W1 careful : Mind the gap\n");

    // Both replies list the dictionary by the full path the engine joined, which is the same path
    // writeGhostFile returned.
    EXPECT_EQ(s.send(s.loadCommand({{"main.dic", ""}})), EngineSession::loadedReply({dic}));
    EXPECT_EQ(s.exchange(R"({"cmd":"get_loaded_dics"})"), EngineSession::loadedReply({dic}));

    // The request text contains "ID: OnBoot", so the second branch of request answers, and
    // %(greeting) takes the value that load set.
    EXPECT_EQ(s.send(EngineSession::requestCommand("OnBoot")), shioriReply("\\0loaded\\e"));
    // The framework answers "" for anything else, so a GET falls back to the
    // function named by the id.
    EXPECT_EQ(s.send(EngineSession::requestCommand("GetLoadPath")),
              shioriReply(s.ghostRoot() + "/"));
    // count lasts between requests: the first Count call raises it from 0 to 1, and the second
    // from 1 to 2.
    EXPECT_EQ(s.send(EngineSession::requestCommand("Count")), shioriReply("1"));
    EXPECT_EQ(s.send(EngineSession::requestCommand("Count")), shioriReply("2"));
    // The NOTIFY reply has status 204, only the Charset header and no value field.
    EXPECT_EQ(s.send(EngineSession::requestCommand("OnNotifyOSInfo", {"macOS"}, "NOTIFY")),
              R"({"headers":{"Charset":"UTF-8"},"ok":true,"status":204})");

    // The wire text contains PLUGIN/2.0, so the dictionary's first branch answers; its text comes
    // back unchanged with the status 200 read from it.
    const json plugin{{"cmd", "plugin_request"},
                      {"wire", "GET PLUGIN/2.0\r\nID: OnMenuExec\r\n\r\n"}};
    const json pluginReply{
        {"ok", true},
        {"status", 200},
        {"wire", "PLUGIN/2.0 200 OK\r\nCharset: UTF-8\r\nScript: \\0plugin\\e\r\n\r\n"}};
    EXPECT_EQ(s.send(plugin), pluginReply.dump());

    // The file holds one error section and one warning section with one entry each, which the log
    // check below expects as error=1 warning=1.
    EXPECT_EQ(s.send(json{{"cmd", "load_messages"}, {"message_path", messages}}),
              R"({"ok":true,"status":200})");
    EXPECT_EQ(s.send(json{{"cmd", "load_messages"}, {"message_path", messages + ".missing"}}),
              R"({"error":"failed to load message file","ok":false,"status":500})");
    EXPECT_EQ(s.exchange(R"({"cmd":"load_messages"})"),
              R"({"error":"message_path required","ok":false,"status":400})");

    // After unload the loaded list is empty, and a second unload is still answered with 200.
    EXPECT_EQ(s.exchange(R"({"cmd":"unload"})"), R"({"ok":true,"status":200})");
    EXPECT_EQ(s.exchange(R"({"cmd":"get_loaded_dics"})"), EngineSession::loadedReply({}));
    // Without an interpreter nothing runs; the request still gets its reply.
    EXPECT_EQ(s.send(EngineSession::requestCommand("OnBoot")), EngineSession::valueReply(""));
    EXPECT_EQ(s.exchange(R"({"cmd":"unload"})"), R"({"ok":true,"status":200})");

    // Closing input ends the engine with status 0 and no output after the last reply. The load log
    // line shows that load got the ghost root with a trailing slash, which matches the GetLoadPath
    // reply.
    EXPECT_EQ(s.engine().closeInputAndWait(), 0);
    EXPECT_EQ(s.engine().drainOutput(), "");
    const std::string log = s.stderrText();
    EXPECT_NE(
        log.find("[VemuCore] Calling VEMU framework load() with path: " + s.ghostRoot() + "/\n"),
        std::string::npos);
    EXPECT_NE(log.find("[MessageManager] Loaded messages: error=1 warning=1 \n"),
              std::string::npos);
    EXPECT_NE(log.find("[DictionaryManager::execute] ERROR: VM is null!\n"), std::string::npos);
}

// Here only end of input ends the session, and the log shows that the dictionary's unload function
// was never called.
TEST(EngineSessionE2E, EndOfInputEndsWithStatusZeroWithoutRunningUnload) {
    EngineSession s;
    s.writeGhostFile("main.dic", "unload {\n    \"bye\"\n}\n");
    ASSERT_EQ(s.send(s.loadCommand({{"main.dic", ""}})),
              EngineSession::loadedReply({s.ghostRoot() + "/main.dic"}));
    EXPECT_EQ(s.engine().closeInputAndWait(), 0);
    EXPECT_EQ(s.stderrText().find("Calling VEMU framework unload()"), std::string::npos);
}

TEST(EngineSessionE2E, UnloadRunsTheDictionaryUnloadFunctionAfterASuccessfulLoad) {
    EngineSession s;
    s.writeGhostFile("main.dic", "unload {\n    \"bye\"\n}\n");
    ASSERT_EQ(s.send(s.loadCommand({{"main.dic", ""}})),
              EngineSession::loadedReply({s.ghostRoot() + "/main.dic"}));
    EXPECT_EQ(s.exchange(R"({"cmd":"unload"})"), R"({"ok":true,"status":200})");
    EXPECT_EQ(s.engine().closeInputAndWait(), 0);
    EXPECT_NE(s.stderrText().find("[VemuCore] Calling VEMU framework unload()\n"),
              std::string::npos);
}

// The trailing CR is dropped before parsing, so {} reads as a command without cmd and gets 400. A
// bare load loads nothing and succeeds.
TEST(EngineSessionE2E, ALineEndingInCarriageReturnIsReadLikeThePlainLine) {
    EngineSession s;
    EXPECT_EQ(s.exchange("{}\r"), R"({"error":"unknown command","ok":false,"status":400})");
    EXPECT_EQ(s.exchange("{\"cmd\":\"load\"}\r"), EngineSession::loadedReply({}));
}

// Once input closes after "{}" with no newline, the engine still answers that line, ending the
// reply with its own newline, and then exits with 0.
TEST(EngineSessionE2E, ALastLineWithoutNewlineIsStillAnswered) {
    EngineSession s;
    ASSERT_TRUE(s.engine().writeRaw("{}"));
    EXPECT_EQ(s.engine().closeInputAndWait(), 0);
    EXPECT_EQ(s.engine().drainOutput(),
              "{\"error\":\"unknown command\",\"ok\":false,\"status\":400}\n");
}

}  // namespace
