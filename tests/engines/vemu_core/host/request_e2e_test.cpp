// The two commands that run the dictionary: plugin_request with its framing
// checks, and request with the SHIORI/3.0 text, the response parse and the
// rules for direct calls, numeric values and NOTIFY.
#include <gtest/gtest.h>

#include "support/engine_session.h"

namespace {

using nlohmann::json;
using vemu_test::EngineSession;

// Answers a PLUGIN request with whatever the global `answer` holds, so one
// loaded dictionary serves every response case. SHIORI requests get an empty
// answer, which makes a GET call the event's function (SetAnswer) directly.
constexpr std::string_view kPluginDic =
    "request {\n"
    "    if \"GET SHIORI/3.0\" _in_ _argv[0] {\n"
    "        \"\"\n"
    "    }\n"
    "    else {\n"
    "        answer\n"
    "    }\n"
    "}\n"
    "SetAnswer {\n"
    "    answer = _argv[0]\n"
    "}\n";

// Builds the plugin_request command line. json escapes the CR, LF and NUL bytes of the wire inside
// the string.
std::string pluginCommand(const std::string& wire) {
    return json{{"cmd", "plugin_request"}, {"wire", wire}}.dump();
}

// Builds the refusal line the engine is expected to send. dump writes the keys in sorted order, so
// error, ok and status appear in that order.
std::string refusal(int status, const char* error) {
    return json{{"error", error}, {"ok", false}, {"status", status}}.dump();
}

constexpr const char* kBadFraming = "invalid PLUGIN request framing";
constexpr const char* kBadResponse = "invalid PLUGIN framework response";
const std::string kGoodWire = "GET PLUGIN/2.0\r\nID: x\r\n\r\n";
// Declared as a char array so the embedded NUL is kept. The case below uses sizeof - 1 to drop
// only the terminator.
constexpr char kWireWithNul[] = "GET PLUGIN/2.0\r\nX: a\0b\r\n\r\n";

// A wire of exactly `size` bytes: a valid start, padding in a header, and the
// closing empty line.
std::string wireOfSize(size_t size) {
    const std::string head = "GET PLUGIN/2.0\r\nX: ";
    const std::string tail = "\r\n\r\n";
    // Example: for size 1048576, head is 19 bytes and tail is 4, leaving 1048553 'a' bytes of
    // padding.
    return head + std::string(size - head.size() - tail.size(), 'a') + tail;
}

class PluginRequestE2E : public ::testing::Test {
protected:
    // One engine per test. SetUp loads the plugin dictionary before each test body runs.
    EngineSession s;

    void SetUp() override {
        s.writeGhostFile("plugin.dic", kPluginDic);
        ASSERT_EQ(s.send(s.loadCommand({{"plugin.dic", ""}})),
                  EngineSession::loadedReply({s.ghostRoot() + "/plugin.dic"}));
    }

    // The dictionary answers the next plugin requests with `response`.
    void answerWith(const std::string& response) {
        // SetAnswer stores the response in the dictionary's global answer. Only the reply's
        // opening brace is checked, to confirm a JSON reply came back.
        const std::string set = s.send(EngineSession::requestCommand("SetAnswer", {response}));
        ASSERT_EQ(set.substr(0, 1), "{");
    }
};

TEST_F(PluginRequestE2E, RequestFramingIsCheckedBeforeTheDictionaryRuns) {
    answerWith("PLUGIN/2.0 204 No Content\r\n\r\n");
    // These wires are refused: no closing empty line, no line end at all, empty input, a
    // lower-case method, a blank at the end of the start line, the SHIORI protocol, an embedded
    // NUL, and one byte over 1048576. The last three cases pass, including NOTIFY with PLUGIN/2.0M
    // and a wire of exactly 1048576 bytes.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"GET PLUGIN/2.0\r\nID: x\r\n", refusal(400, kBadFraming)},
        {"GET PLUGIN/2.0", refusal(400, kBadFraming)},
        {"", refusal(400, kBadFraming)},
        {"get PLUGIN/2.0\r\n\r\n", refusal(400, kBadFraming)},
        {"GET PLUGIN/2.0 \r\n\r\n", refusal(400, kBadFraming)},
        {"GET SHIORI/3.0\r\n\r\n", refusal(400, kBadFraming)},
        {std::string(kWireWithNul, sizeof kWireWithNul - 1), refusal(400, kBadFraming)},
        {wireOfSize(1048577), refusal(400, kBadFraming)},
        {"GET PLUGIN/2.0\r\n\r\n",
         R"({"ok":true,"status":204,"wire":"PLUGIN/2.0 204 No Content\r\n\r\n"})"},
        {"NOTIFY PLUGIN/2.0M\r\n\r\n",
         R"({"ok":true,"status":204,"wire":"PLUGIN/2.0 204 No Content\r\n\r\n"})"},
        {wireOfSize(1048576),
         R"({"ok":true,"status":204,"wire":"PLUGIN/2.0 204 No Content\r\n\r\n"})"},
    };
    // The first 40 bytes label a failing case, because some wires are a megabyte long.
    for (const auto& [wire, reply] : cases)
        EXPECT_EQ(s.exchange(pluginCommand(wire)), reply) << wire.substr(0, 40);
}

TEST_F(PluginRequestE2E, ResponsesAreCheckedBeforeTheyArePassedOn) {
    // 2000 gives status 200, and the wire is still passed on unchanged. 099, 600 and 2x0 are
    // refused with 502. So are a missing final empty line, the SHIORI protocol, an empty answer
    // and a body of 1 MiB after the header.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"PLUGIN/2.0 200 OK\r\nScript: hi\r\n\r\n",
         R"({"ok":true,"status":200,"wire":"PLUGIN/2.0 200 OK\r\nScript: hi\r\n\r\n"})"},
        {"PLUGIN/2.0 2000 OK\r\n\r\n",
         R"({"ok":true,"status":200,"wire":"PLUGIN/2.0 2000 OK\r\n\r\n"})"},
        {"PLUGIN/2.0M 204 No Content\r\n\r\n",
         R"({"ok":true,"status":204,"wire":"PLUGIN/2.0M 204 No Content\r\n\r\n"})"},
        {"PLUGIN/2.0 099 X\r\n\r\n", refusal(502, kBadResponse)},
        {"PLUGIN/2.0M 600 X\r\n\r\n", refusal(502, kBadResponse)},
        {"PLUGIN/2.0 200 OK\r\n", refusal(502, kBadResponse)},
        {"SHIORI/3.0 200 OK\r\n\r\n", refusal(502, kBadResponse)},
        {"PLUGIN/2.0 2x0 OK\r\n\r\n", refusal(502, kBadResponse)},
        {"", refusal(502, kBadResponse)},
        {"PLUGIN/2.0 200 OK\r\n\r\n" + std::string(1048576, 'a'), refusal(502, kBadResponse)},
    };
    for (const auto& [response, reply] : cases) {
        // Each case sets the answer with its own request before sending the plugin request that
        // reads it.
        answerWith(response);
        EXPECT_EQ(s.exchange(pluginCommand(kGoodWire)), reply) << response.substr(0, 40);
    }
}

TEST_F(PluginRequestE2E, TheDictionaryGetsTheWholeWireAsItsArgumentAndReference) {
    // The dictionary compares _argv[0] with reference[0]. X: 1 in the reply shows that both hold
    // the same wire.
    s.writeGhostFile("echo.dic",
                     "request {\n"
                     "    \"PLUGIN/2.0 200 OK\r\nX: %(_argv[0] == reference[0])\r\n\r\n\"\n"
                     "}\n");
    // The reply lists only echo.dic, and the next plugin request is answered by echo.dic's request
    // function.
    ASSERT_EQ(s.send(s.loadCommand({{"echo.dic", ""}})),
              EngineSession::loadedReply({s.ghostRoot() + "/echo.dic"}));
    EXPECT_EQ(s.exchange(pluginCommand(kGoodWire)),
              R"({"ok":true,"status":200,"wire":"PLUGIN/2.0 200 OK\r\nX: 1\r\n\r\n"})");
}

TEST(PluginRequestWithoutFrameworkE2E, IsRefusedWith501) {
    EngineSession s;
    EXPECT_EQ(s.exchange(pluginCommand(kGoodWire)),
              refusal(501, "PLUGIN request framework missing"));
    s.writeGhostFile("plain.dic", "OnBoot {\n    \"hi\"\n}\n");
    ASSERT_EQ(s.send(s.loadCommand({{"plain.dic", ""}})),
              EngineSession::loadedReply({s.ghostRoot() + "/plain.dic"}));
    // A dictionary without a request function still counts as no framework, so the answer is still
    // 501.
    EXPECT_EQ(s.exchange(pluginCommand(kGoodWire)),
              refusal(501, "PLUGIN request framework missing"));
    // Framing is refused first.
    EXPECT_EQ(s.exchange(pluginCommand("GET PLUGIN/2.0")), refusal(400, kBadFraming));
}

// A framework that shows the request text it was given: its lines joined by
// "|" in a header, and a status taken from the first reference.
constexpr std::string_view kEchoDic =
    "request {\n"
    "    _lines = _argv[0]\n"
    "    SETDELIM(_lines, \"\r\n\")\n"
    "    _joined = \"\"\n"
    "    foreach _lines; _line {\n"
    "        _joined = _joined + _line + \"|\"\n"
    "    }\n"
    "    \"SHIORI/3.0 200 OK\r\nText: %(_joined)\r\nValue: shown\r\n\r\n\"\n"
    "}\n";

TEST(ShioriRequestE2E, TheRequestTextHasDefaultHeadersIdCallerHeadersAndReferences) {
    EngineSession s;
    s.writeGhostFile("echo.dic", kEchoDic);
    ASSERT_EQ(s.send(s.loadCommand({{"echo.dic", ""}})),
              EngineSession::loadedReply({s.ghostRoot() + "/echo.dic"}));
    // dump sorts the header keys, so Extra comes before charset. The Id header gives no line of
    // its own; it replaces the ID line that id x would have made.
    const json command{{"cmd", "request"},
                       {"id", "x"},
                       {"ref", {"r0", "r1"}},
                       {"headers", {{"charset", "Shift_JIS"}, {"Id", "OnBoot"}, {"Extra", "e"}}}};
    // Each CRLF-separated line is followed by '|'. The last two come from the empty line that ends
    // the headers and the empty item after the final CRLF.
    const std::string text =
        "GET SHIORI/3.0|Sender: Tavra|SenderType: Plugin|SecurityLevel: local|ID: OnBoot|"
        "Extra: e|charset: Shift_JIS|Reference0: r0|Reference1: r1|||";
    // The reply's headers hold the default Charset of UTF-8 beside the parsed Text and Value, and
    // the value field repeats the Value header.
    EXPECT_EQ(s.send(command),
              json({{"headers", {{"Charset", "UTF-8"}, {"Text", text}, {"Value", "shown"}}},
                    {"ok", true},
                    {"status", 200},
                    {"value", "shown"}})
                  .dump());
}

// Without a framework, events are called directly.
constexpr std::string_view kDirectDic =
    "OnText {\n    \"hello\"\n}\n"
    "OnZero {\n    0\n}\n"
    "Zero {\n    0\n}\n"
    "OnList {\n    __array_literal__(\"only\")\n}\n"
    "OnTimer {\n    \" 12.5\r\n\"\n}\n"
    "OnWord {\n    \"12abc\"\n}\n"
    "OnInf {\n    \"inf\"\n}\n"
    "OnHuge {\n    \"1e999\"\n}\n"
    "OnTranslate {\n    \"12\"\n}\n"
    "OnNotifyOSInfo {\n    \"seen\"\n}\n"
    "OnRefs {\n    \"%(_argv[1])%(reference[0])\"\n}\n";

TEST(ShioriRequestE2E, DirectCallsFollowTheValueRules) {
    EngineSession s;
    s.writeGhostFile("direct.dic", kDirectDic);
    ASSERT_EQ(s.send(s.loadCommand({{"direct.dic", ""}})),
              EngineSession::loadedReply({s.ghostRoot() + "/direct.dic"}));
    // OnZero returns the number 0, which is dropped as a non-script result, while Zero shows 0.
    // OnTimer's " 12.5" is dropped as a control value. 12abc, inf, 1e999 and OnTranslate's 12 are
    // kept as text. A missing function gives an empty value.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"OnText", "hello"},
        {"OnZero", ""},
        {"Zero", "0"},
        {"OnList", "only"},
        {"OnTimer", ""},
        {"OnWord", "12abc"},
        {"OnInf", "inf"},
        {"OnHuge", "1e999"},
        {"OnTranslate", "12"},
        {"OnMissing", ""},
        {"OnNotifyOSInfo", "seen"},
    };
    for (const auto& [id, value] : cases)
        EXPECT_EQ(s.send(EngineSession::requestCommand(id)), EngineSession::valueReply(value))
            << id;
    // _argv[1] is the second reference b and reference[0] is the first reference a, giving "ba".
    EXPECT_EQ(s.send(EngineSession::requestCommand("OnRefs", {"a", "b"})),
              EngineSession::valueReply("ba"));
    // NOTIFY in upper or lower case answers 204 without a value. The mixed-case Notify below is
    // not treated that way and returns the value.
    EXPECT_EQ(s.send(EngineSession::requestCommand("OnNotifyOSInfo", {}, "NOTIFY")),
              R"({"headers":{"Charset":"UTF-8"},"ok":true,"status":204})");
    EXPECT_EQ(s.send(EngineSession::requestCommand("OnNotifyOSInfo", {}, "notify")),
              R"({"headers":{"Charset":"UTF-8"},"ok":true,"status":204})");
    EXPECT_EQ(s.send(EngineSession::requestCommand("OnNotifyOSInfo", {}, "Notify")),
              EngineSession::valueReply("seen"));
    // The log shows the type number for OnZero and OnTimer's raw text with its CR, followed by the
    // log line's own newline.
    const std::string log = s.stderrText();
    EXPECT_NE(log.find("[VemuCore] Ignoring non-script direct event result: id=OnZero, type=2\n"),
              std::string::npos);
    EXPECT_NE(log.find("[VemuCore] Ignoring numeric event control value: id=OnTimer, value= "
                       "12.5\r\n\n"),
              std::string::npos);
    EXPECT_NE(log.find("[VemuCore] Direct function call (no VEMU framework)\n"), std::string::npos);
}

// A framework whose answer depends on the event: a full response, a status
// without a value, an empty answer, and headers of its own.
constexpr std::string_view kFrameworkDic =
    "request {\n"
    "    if \"ID: OnNoContent\" _in_ _argv[0] {\n"
    "        \"SHIORI/3.0 204 No Content\r\n\r\n\"\n"
    "    }\n"
    "    elseif \"ID: OnHeaders\" _in_ _argv[0] {\n"
    "        \"SHIORI/3.0 200 OK\r\ncharset: Shift_JIS\r\nX:no-blank\r\nnot a header\r\n"
    "Value: v\r\n\r\nValue: after\r\n\"\n"
    "    }\n"
    "    elseif \"ID: OnCharset\" _in_ _argv[0] {\n"
    "        \"SHIORI/3.0  200 OK\r\nCharset: Shift_JIS\r\n\r\n\"\n"
    "    }\n"
    "    else {\n"
    "        \"\"\n"
    "    }\n"
    "}\n"
    "OnEmpty {\n    \"direct\"\n}\n";

TEST(ShioriRequestE2E, FrameworkResponsesAreParsedIntoStatusHeadersAndValue) {
    EngineSession s;
    s.writeGhostFile("framework.dic", kFrameworkDic);
    ASSERT_EQ(s.send(s.loadCommand({{"framework.dic", ""}})),
              EngineSession::loadedReply({s.ghostRoot() + "/framework.dic"}));
    EXPECT_EQ(s.send(EngineSession::requestCommand("OnNoContent")),
              EngineSession::valueReply("", 204));
    // A line with a colon but no blank still gives a header. A line without a colon is skipped,
    // and nothing after the first empty line is read. The preset Charset stays beside the
    // lower-case charset.
    EXPECT_EQ(
        s.send(EngineSession::requestCommand("OnHeaders")),
        json({{"headers",
               {{"Charset", "UTF-8"}, {"charset", "Shift_JIS"}, {"X", "no-blank"}, {"Value", "v"}}},
              {"ok", true},
              {"status", 200},
              {"value", "v"}})
            .dump());
    // Two blanks before the status read an empty number: status 0, shown as
    // 200; "Charset" replaces the preset one.
    EXPECT_EQ(
        s.send(EngineSession::requestCommand("OnCharset")),
        json(
            {{"headers", {{"Charset", "Shift_JIS"}}}, {"ok", true}, {"status", 200}, {"value", ""}})
            .dump());
    // An empty answer to a GET falls back to the event's own function.
    EXPECT_EQ(s.send(EngineSession::requestCommand("OnEmpty")),
              json({{"headers", {{"Charset", "UTF-8"}, {"Value", "direct"}}},
                    {"ok", true},
                    {"status", 200},
                    {"value", "direct"}})
                  .dump());
    // Not under NOTIFY, and not for an id without a function.
    EXPECT_EQ(s.send(EngineSession::requestCommand("OnEmpty", {}, "NOTIFY")),
              EngineSession::valueReply(""));
    EXPECT_EQ(s.send(EngineSession::requestCommand("OnUnknown")), EngineSession::valueReply(""));
}

}  // namespace
