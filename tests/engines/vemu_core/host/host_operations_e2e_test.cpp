// Host operations of a real vemu_core, driven by a scripted parent: the lines
// the engine writes, the answers it gets, and what the dictionary sees.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "scripted_parent.h"

namespace {

using nlohmann::json;
using vemu_test::EngineSession;
using vemu_test::kCloseInput;
using vemu_test::ParentExchange;
using vemu_test::ScriptedParent;

// Each function wraps one host builtin so a request can call it by id, with the values from `ref`
// coming in as `_argv`. Saori and Mixed join several results with "|" into one value, so a single
// reply shows the outcome of every step, including the `valueex` slots filled by the plugin
// answer.
constexpr std::string_view kDictionary =
    "Exec {\n"
    "    _r = EXECUTE(_argv[0], _argv[1])\n"
    "    _r\n"
    "}\n"
    "ExecWait {\n"
    "    _r = EXECUTE_WAIT(_argv[0], _argv[1])\n"
    "    _r\n"
    "}\n"
    "Saori {\n"
    "    _load = LOADLIB(\"calc.dll\")\n"
    "    _result = FUNCTIONEX(\"calc.dll\", 1, \"x\")\n"
    "    _unload = UNLOADLIB(\"calc.dll\")\n"
    "    \"%(_load)|%(_result)|%(valueex0)|%(valueex1)|%(valueex2)|%(_unload)\"\n"
    "}\n"
    "Fmo {\n"
    "    READFMO()\n"
    "}\n"
    "FmoNamed {\n"
    "    READFMO(_argv[0])\n"
    "}\n"
    "ManyFmo {\n"
    "    _n = 0\n"
    "    _text = \"\"\n"
    "    while _n < 300 {\n"
    "        _text = _text + READFMO(\"area\")\n"
    "        _n = _n + 1\n"
    "    }\n"
    "    _text\n"
    "}\n"
    "Mixed {\n"
    "    _load = LOADLIB(\"calc.dll\")\n"
    "    _fmo = READFMO(\"X\")\n"
    "    _exec = EXECUTE(\"prog\", \"\")\n"
    "    _result = REQUESTLIB(\"calc.dll\", \"raw\")\n"
    "    _unload = UNLOADLIB(\"calc.dll\")\n"
    "    \"%(_load)|%(_fmo)|%(_exec)|%(_result)|%(valueex0)|%(_unload)\"\n"
    "}\n"
    "DicLoad {\n"
    "    _r = DICLOAD(_argv[0])\n"
    "    _r\n"
    "}\n"
    "DicUnload {\n"
    "    _r = DICUNLOAD(_argv[0])\n"
    "    _r\n"
    "}\n";

constexpr const char* kSaoriLoad =
    R"({"host_op":"plugin","params":{"operation":"saori_load","params":{"module":"calc.dll"}}})";
// The request line the engine builds for `FUNCTIONEX("calc.dll", 1, "x")`: each argument after the
// module becomes an ArgumentN header in a SAORI/1.0 EXECUTE request.
constexpr const char* kSaoriRequest =
    R"({"host_op":"plugin","params":{"operation":"saori_request","params":{"charset":"UTF-8",)"
    R"("module":"calc.dll","request":"EXECUTE SAORI/1.0\r\nCharset: UTF-8\r\n)"
    R"(Argument0: 1\r\nArgument1: x\r\n\r\n"}}})";
constexpr const char* kSaoriUnload =
    R"({"host_op":"plugin","params":{"operation":"saori_unload","params":{"module":"calc.dll"}}})";
// Result becomes FUNCTIONEX's return value (5) and Value0/Value1 fill valueex0/valueex1 ("a",
// "b"). valueex2 stays empty because there is no Value2.
constexpr const char* kSaoriAnswer =
    R"({"ok":true,"response":"SAORI/1.0 200 OK\r\nResult: 5\r\nValue0: a\r\nValue1: b\r\n\r\n"})";
// A refusal carries `ok:false`, which the builtins turn into their failure values rather than
// failing the whole request.
constexpr const char* kRefusal =
    R"({"error":"host operation unavailable in plugin adapter","ok":false,"status":501})";
constexpr const char* kOk = R"({"ok":true})";

// Builds the expected fmo read line. nlohmann::json sorts object keys when it dumps, so the result
// matches the engine's line byte for byte.
std::string fmoLine(const std::string& name) {
    return json{{"host_op", "fmo"},
                {"params", {{"operation", "read"}, {"params", {{"name", name}}}}}}
        .dump();
}

// The expected execute line. The keys come out sorted (arguments, command, wait) for the same
// reason.
std::string executeLine(const std::string& command, const std::string& arguments, bool wait) {
    return json{{"host_op", "execute"},
                {"params", {{"arguments", arguments}, {"command", command}, {"wait", wait}}}}
        .dump();
}

// The members are set up in the order they are declared: the session first, then the scripted
// parent attached to its engine, then main.dic written into the ghost folder. Reordering them
// would hand the parent an engine that does not exist yet.
class HostOperationsE2E : public ::testing::Test {
protected:
    EngineSession session;
    ScriptedParent parent{session.engine()};
    std::string dic = session.writeGhostFile("main.dic", kDictionary);

    // `host_execute` decides whether EXECUTE goes to the parent or runs locally. ASSERT_EQ inside
    // a void helper only leaves the helper, so a failed load shows up as a failure here and not as
    // a crash later.
    void load(bool hostExecute) {
        json command = session.loadCommand({{"main.dic", ""}});
        if (hostExecute) command["host_execute"] = true;
        ASSERT_EQ(session.send(command), EngineSession::loadedReply({dic}));
    }

    // Sends one request and supplies the answers, in order, as the engine writes its
    // host-operation lines. The exchange records those lines and the final reply.
    ParentExchange call(const std::string& id, const std::vector<std::string>& refs,
                        const std::vector<std::string>& answers) {
        return parent.send(EngineSession::requestCommand(id, refs).dump(), answers);
    }

    // The parse does not throw. A reply that is not an object with a value comes back as a marked
    // string, so the assertion shows the whole reply.
    static std::string valueOf(const ParentExchange& exchange) {
        const json reply = json::parse(exchange.reply, nullptr, false);
        if (!reply.is_object() || !reply.contains("value")) return "<reply " + exchange.reply + ">";
        return reply["value"].get<std::string>();
    }
};

TEST_F(HostOperationsE2E, ProgramsGoToTheParentWhenTheLoadSaysSo) {
    load(true);
    ParentExchange e = call("Exec", {"prog", "a b"}, {kOk});
    EXPECT_EQ(e.hostOps, std::vector<std::string>{executeLine("prog", "a b", false)});
    EXPECT_EQ(valueOf(e), "1");

    // With wait set, the exit_code from the answer becomes EXECUTE_WAIT's result.
    e = call("ExecWait", {"cmd", "a b"}, {R"({"exit_code":3,"ok":true})"});
    EXPECT_EQ(e.hostOps, std::vector<std::string>{
                             R"({"host_op":"execute","params":{"arguments":"a b","command":"cmd",)"
                             R"("wait":true}})"});
    EXPECT_EQ(valueOf(e), "3");

    // A refusal: EXECUTE gives 0 and EXECUTE_WAIT -1; the command still succeeds.
    e = call("Exec", {"prog", ""}, {kRefusal});
    EXPECT_EQ(valueOf(e), "0");
    // The whole reply is compared, to confirm that a refusal still gives a normal value reply.
    EXPECT_EQ(call("ExecWait", {"prog", ""}, {kRefusal}).reply, EngineSession::valueReply("-1"));
}

TEST_F(HostOperationsE2E, WithoutHostExecutionProgramsRunHere) {
    load(false);
    const std::string marker = session.ghostRoot() + "/ran.txt";
    // The command runs locally through a shell redirect. Seeing the marker file appear shows it
    // really ran.
    ParentExchange e = call("Exec", {"echo ran > '" + marker + "'", "ignored"}, {});
    EXPECT_TRUE(e.hostOps.empty());
    EXPECT_EQ(valueOf(e), "1");
    // The command runs in the background; give it time to finish its file.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 5 ms for up to 10 seconds, until the file exists and is non-empty.
    while (std::chrono::steady_clock::now() < deadline &&
           (!std::filesystem::exists(marker) || std::filesystem::file_size(marker) == 0))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(std::filesystem::exists(marker));

    e = call("ExecWait", {"exit 3", ""}, {});
    EXPECT_TRUE(e.hostOps.empty());
    EXPECT_EQ(valueOf(e), "3");
    // A shell killed by a signal is reported as 128 plus the signal number: 128+9 = 137 for
    // SIGKILL and 128+15 = 143 for SIGTERM.
    EXPECT_EQ(valueOf(call("ExecWait", {"kill -KILL $$", ""}, {})), "137");
    EXPECT_EQ(valueOf(call("ExecWait", {"kill -TERM $$", ""}, {})), "143");
}

TEST_F(HostOperationsE2E, LocalProgramsNeitherReadCommandsNorWriteReplies) {
    load(false);
    // The program's output goes to the engine's diagnostics and its input is
    // empty, so the reply is the next line and the next command is answered.
    const ParentExchange e =
        call("ExecWait", {"echo from-the-program; if read line; then exit 5; fi; exit 7", ""}, {});
    EXPECT_TRUE(e.hostOps.empty());
    // `read` finds no input and fails, so the script ends with 7 rather than 5. This shows that
    // the program did not take the parent's command stream.
    EXPECT_EQ(e.reply, EngineSession::valueReply("7"));
    // The engine still answers the next command, so nothing from the program was taken as a
    // command line.
    EXPECT_EQ(session.exchange(R"({"cmd":"get_loaded_dics"})"), EngineSession::loadedReply({dic}));
    EXPECT_NE(session.stderrText().find("from-the-program\n"), std::string::npos);
}

TEST_F(HostOperationsE2E, SaoriLoadCallAndUnloadBeforeOneReply) {
    load(false);
    // Three answers, one each for load, request and unload. All three lines are written before the
    // one reply arrives.
    const ParentExchange e = call("Saori", {}, {kOk, kSaoriAnswer, kOk});
    EXPECT_EQ(e.hostOps, (std::vector<std::string>{kSaoriLoad, kSaoriRequest, kSaoriUnload}));
    // load 1, result 5, valueex0 "a", valueex1 "b", an empty valueex2, and unload 1.
    EXPECT_EQ(valueOf(e), "1|5|a|b||1");
}

TEST_F(HostOperationsE2E, ARefusedOperationFailsOnlyThatCall) {
    load(false);
    ParentExchange e = call("Saori", {}, {kOk, kRefusal, kRefusal});
    EXPECT_EQ(e.hostOps.size(), 3u);
    // The load succeeded (1). The refused request leaves the result and values empty, and the
    // refused unload gives 0.
    EXPECT_EQ(valueOf(e), "1|||||0");
    // An answer shaped like the host-operation line is unwrapped.
    e = call("Saori", {},
             {R"({"host_op":"plugin","params":{"ok":true}})",
              R"({"host_op":"plugin","params":{"ok":true,"result":"r","values":["v"]}})",
              R"({"host_op":"plugin","params":{"status":200}})"});
    EXPECT_EQ(valueOf(e), "1|r|v|||0");
}

TEST_F(HostOperationsE2E, AnyNumberOfOperationsBeforeOneReply) {
    load(false);
    // The script reads READFMO 300 times, so 300 answers are needed. Each snapshot adds one "." to
    // the result.
    const std::vector<std::string> answers(300, R"({"ok":true,"snapshot":"."})");
    const ParentExchange e = call("ManyFmo", {}, answers);
    EXPECT_EQ(e.hostOps, std::vector<std::string>(300, fmoLine("area")));
    EXPECT_EQ(valueOf(e), std::string(300, '.'));
}

TEST_F(HostOperationsE2E, AnswersSentAheadAreReadInTurn) {
    load(true);
    // sendAhead writes the command and all five answers at once. The engine must take them one per
    // operation, in the order it writes its lines: load, fmo, execute, request, unload.
    const ParentExchange e = parent.sendAhead(EngineSession::requestCommand("Mixed").dump(),
                                              {kOk, R"({"ok":true,"snapshot":"shared"})", kOk,
                                               R"({"ok":true,"result":"done","values":[7]})", kOk});
    EXPECT_EQ(e.hostOps,
              (std::vector<std::string>{
                  kSaoriLoad, fmoLine("X"), executeLine("prog", "", false),
                  R"({"host_op":"plugin","params":{"operation":"saori_request","params":)"
                  R"({"charset":"UTF-8","module":"calc.dll","request":"raw"}}})",
                  kSaoriUnload}));
    // The numeric value 7 comes out as the text "7" in valueex0.
    EXPECT_EQ(valueOf(e), "1|shared|1|done|7|1");
    // All the answers sent ahead were used up, so the next command line is read as a command.
    EXPECT_EQ(session.exchange(R"({"cmd":"get_loaded_dics"})"), EngineSession::loadedReply({dic}));
}

TEST_F(HostOperationsE2E, AnswersThatAreNotJsonCountAsRefusals) {
    load(true);
    // Answers that do not parse count as refusals: EXECUTE gives 0, and EXECUTE_WAIT gives -1 for
    // empty text or a non-object.
    EXPECT_EQ(valueOf(call("Exec", {"prog", ""}, {"not json"})), "0");
    EXPECT_EQ(valueOf(call("ExecWait", {"prog", ""}, {""})), "-1");
    EXPECT_EQ(valueOf(call("ExecWait", {"prog", ""}, {"[1,2]"})), "-1");
    // Truncated JSON and a snapshot that is not a string both give an empty READFMO result.
    EXPECT_EQ(valueOf(call("Fmo", {}, {"{\"ok\":true,"})), "");
    EXPECT_EQ(valueOf(call("Fmo", {}, {R"({"ok":true,"snapshot":5})"})), "");
    // "garbage" makes the load 0. `{}` and `{"status":200}` lack ok, so the result is empty and
    // the unload is 0.
    EXPECT_EQ(valueOf(call("Saori", {}, {"garbage", "{}", R"({"status":200})"})), "0|||||0");
}

TEST_F(HostOperationsE2E, AnAnswerOfTheWrongKindFailsTheCommand) {
    load(true);
    // A refusal and an ok that is not a boolean are treated differently: the second fails the
    // whole request with status 500.
    const ParentExchange e = call("Exec", {"prog", ""}, {R"({"ok":"yes"})"});
    const json reply = json::parse(e.reply);
    EXPECT_EQ(reply["ok"], false);
    EXPECT_EQ(reply["status"], 500);
    // The failed request does not stop the engine. It still answers the next command.
    EXPECT_EQ(session.exchange(R"({"cmd":"get_loaded_dics"})"), EngineSession::loadedReply({dic}));
}

TEST_F(HostOperationsE2E, AParentThatClosesItsEndStillGetsTheReply) {
    load(true);
    // kCloseInput closes the parent's end after the load's answer. Every later read then finds end
    // of input.
    const ParentExchange e = call("Saori", {}, {kOk, kCloseInput});
    // The operations after the end of input are still written and answered {}.
    EXPECT_EQ(e.hostOps, (std::vector<std::string>{kSaoriLoad, kSaoriRequest, kSaoriUnload}));
    // Only the load succeeded. With no answers left, the request gives empty values and the unload
    // gives 0.
    EXPECT_EQ(valueOf(e), "1|||||0");
    EXPECT_EQ(e.exitStatus, 0);
}

TEST_F(HostOperationsE2E, ReadFmoAsksForTheSharedArea) {
    load(false);
    ParentExchange e = call("Fmo", {}, {R"({"ok":true,"snapshot":"shared info"})"});
    // READFMO with no argument asks for the area named "Sakura".
    EXPECT_EQ(e.hostOps, std::vector<std::string>{fmoLine("Sakura")});
    EXPECT_EQ(valueOf(e), "shared info");
    e = call("FmoNamed", {"X"}, {R"({"ok":true})"});
    EXPECT_EQ(e.hostOps,
              std::vector<std::string>{
                  R"({"host_op":"fmo","params":{"operation":"read","params":{"name":"X"}}})"});
    // An ok answer with no snapshot gives an empty string.
    EXPECT_EQ(valueOf(e), "");
    // With ok false, the snapshot is not returned even when present.
    EXPECT_EQ(valueOf(call("Fmo", {}, {R"({"ok":false,"snapshot":"hidden"})"})), "");
}

TEST_F(HostOperationsE2E, DictionariesLoadAndUnloadInsideTheEngine) {
    load(false);
    const std::string extra =
        session.writeGhostFile("sub/extra.dic", "Extra {\n    \"from extra\"\n}\n");
    // DICLOAD resolves the path against the ghost folder and loads it in the engine, without
    // writing any host-operation line.
    ParentExchange e = call("DicLoad", {"sub/extra.dic"}, {});
    EXPECT_TRUE(e.hostOps.empty());
    EXPECT_EQ(valueOf(e), "1");
    EXPECT_EQ(valueOf(call("Extra", {}, {})), "from extra");
    EXPECT_EQ(session.exchange(R"({"cmd":"get_loaded_dics"})"),
              EngineSession::loadedReply({dic, extra}));

    // A path that leaves the ghost folder, a file that does not exist, and unloading a dictionary
    // that is not loaded each give 0.
    EXPECT_EQ(valueOf(call("DicLoad", {"../outside.dic"}, {})), "0");
    EXPECT_EQ(valueOf(call("DicLoad", {"missing.dic"}, {})), "0");
    EXPECT_EQ(valueOf(call("DicUnload", {"nothing.dic"}, {})), "0");

    // The unload names the file as "extra.dic", without its "sub/" folder, and still succeeds.
    e = call("DicUnload", {"extra.dic"}, {});
    EXPECT_TRUE(e.hostOps.empty());
    EXPECT_EQ(valueOf(e), "1");
    EXPECT_EQ(session.exchange(R"({"cmd":"get_loaded_dics"})"), EngineSession::loadedReply({dic}));
    // Once the dictionary is unloaded, the request no longer returns its text.
    EXPECT_NE(valueOf(call("Extra", {}, {})), "from extra");
}

}  // namespace
