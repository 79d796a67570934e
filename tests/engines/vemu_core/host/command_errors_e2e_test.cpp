// Lines that are not commands, and commands with fields of the wrong kind:
// each gets exactly one reply line, and the engine goes on.
#include <gtest/gtest.h>

#include "support/engine_session.h"

namespace {

using nlohmann::json;
using vemu_test::EngineSession;

// The reply the engine gives when reading or dispatching the line raised the
// JSON library's error `what`: the library's own wording, invalid UTF-8 in
// it replaced.
std::string failureReply(const std::string& what) {
    return json{{"error", what}, {"ok", false}, {"status", 500}}.dump(
        -1, ' ', false, json::error_handler_t::replace);
}

// What the JSON library says about the line, exactly as the engine meets it.
std::string libraryError(const std::string& line, const char* field = nullptr) {
    try {
        const json command = json::parse(line);
        if (!field) {
            static_cast<void>(command.value("cmd", std::string()));
        } else {
            static_cast<void>(command.at(field).get<std::string>());
        }
    } catch (const json::exception& e) {
        return e.what();
    }
    return "<no error>";
}

std::string typeError(const std::string& text) {
    return json::type_error::create(302, text, nullptr).what();
}

constexpr const char* kUnknown = R"({"error":"unknown command","ok":false,"status":400})";

struct Case {
    const char* name;
    std::string line;
    std::string reply;
};

TEST(CommandErrorsE2E, EveryLineGetsExactlyItsReply) {
    const std::vector<Case> cases = {
        {"empty line", "", failureReply(libraryError(""))},
        {"white space", "   \t", failureReply(libraryError("   \t"))},
        {"not JSON", "hello", failureReply(libraryError("hello"))},
        {"truncated object", R"({"cmd":"load")", failureReply(libraryError(R"({"cmd":"load")"))},
        {"trailing text", R"({} x)", failureReply(libraryError(R"({} x)"))},
        {"array", "[1,2]", failureReply(libraryError("[1,2]"))},
        {"number", "42", failureReply(libraryError("42"))},
        {"string", R"("load")", failureReply(libraryError(R"("load")"))},
        {"invalid UTF-8 echoed by the parser", "\xFF\xFE{",
         failureReply(libraryError("\xFF\xFE{"))},
        {"invalid UTF-8 inside a string", "{\"cmd\":\"\xC3\"}",
         failureReply(libraryError("{\"cmd\":\"\xC3\"}"))},
        {"no cmd", "{}", kUnknown},
        {"cmd in another case", R"({"cmd":"LOAD"})", kUnknown},
        {"unknown cmd", R"({"cmd":"reload"})", kUnknown},
        {"cmd not text", R"({"cmd":5})", failureReply(libraryError(R"({"cmd":5})"))},
        {"ghost_root not text", R"({"cmd":"load","ghost_root":5})",
         failureReply(libraryError(R"({"ghost_root":5})", "ghost_root"))},
        {"host_execute not boolean", R"({"cmd":"load","host_execute":"yes"})",
         failureReply(
             json::type_error::create(302, "type must be boolean, but is string", nullptr).what())},
        {"dic element not text", R"({"cmd":"load","dic":[1]})",
         failureReply(libraryError(R"({"x":1})", "x"))},
        {"message_path not text", R"({"cmd":"load_messages","message_path":false})",
         failureReply(libraryError(R"({"x":false})", "x"))},
        {"wire not text", R"({"cmd":"plugin_request","wire":[]})",
         failureReply(libraryError(R"({"x":[]})", "x"))},
        {"ref element not text", R"({"cmd":"request","id":"x","ref":[1]})",
         failureReply(libraryError(R"({"x":1})", "x"))},
        {"header value not text", R"({"cmd":"request","id":"x","headers":{"A":1}})",
         failureReply(libraryError(R"({"x":1})", "x"))},
        {"ref given as text", R"({"cmd":"request","id":"x","ref":"x"})",
         failureReply(typeError("type must be array, but is string"))},
        {"ref given as an object", R"({"cmd":"request","id":"x","ref":{}})",
         failureReply(typeError("type must be array, but is object"))},
        {"headers given as text", R"({"cmd":"request","id":"x","headers":"x"})",
         failureReply(typeError("type must be object, but is string"))},
        {"headers given as an array", R"({"cmd":"request","id":"x","headers":[]})",
         failureReply(typeError("type must be object, but is array"))},
        {"dic given as text", R"({"cmd":"load","dic":"x"})",
         failureReply(typeError("type must be array, but is string"))},
        {"zero byte after the value", std::string("{\"cmd\":\"get_loaded_dics\"}\0x", 27),
         failureReply("[json.exception.parse_error.101] parse error at line 1, column 26: "
                      "syntax error while parsing value - invalid literal; last read: "
                      "'\"get_loaded_dics\"}<U+0000>'; expected end of input")},
        {"zero byte alone after the value", std::string("{\"cmd\":\"unload\"}\0", 17),
         failureReply("[json.exception.parse_error.101] parse error at line 1, column 17: "
                      "syntax error while parsing value - invalid literal; last read: "
                      "'\"unload\"}<U+0000>'; expected end of input")},
    };
    EngineSession s;
    for (const Case& c : cases)
        EXPECT_EQ(s.exchange(c.line), c.reply) << c.name;
    // The engine is still there and answers the next command normally.
    EXPECT_EQ(s.exchange(R"({"cmd":"load"})"), EngineSession::loadedReply({}));
    EXPECT_EQ(s.engine().closeInputAndWait(), 0);
}

TEST(CommandErrorsE2E, FncdepthOfTheWrongKindIsTheDefaultNotAnError) {
    EngineSession s;
    EXPECT_EQ(s.exchange(R"({"cmd":"load","fncdepth":"40"})"), EngineSession::loadedReply({}));
    EXPECT_EQ(s.exchange(R"({"cmd":"load","fncdepth":1.5})"), EngineSession::loadedReply({}));
}

TEST(CommandErrorsE2E, ScriptBuiltInvalidUtf8StillGivesOneReplyLine) {
    EngineSession s;
    // A CP932 lead byte that no trail byte follows is neither UTF-8 nor
    // CP932, so the dictionary is loaded as raw bytes and its text reaches
    // the reply as such.
    s.writeGhostFile("raw.dic", "Raw {\n    \"a\x81\"\n}\n");
    ASSERT_EQ(s.send(s.loadCommand({{"raw.dic", ""}})),
              EngineSession::loadedReply({s.ghostRoot() + "/raw.dic"}));
    EXPECT_EQ(s.send(EngineSession::requestCommand("Raw")),
              EngineSession::valueReply("a\xEF\xBF\xBD"));
    EXPECT_NE(s.stderrText().find("[DictionaryManager] ERROR: raw.dic: encoding detection failed "
                                  "(not UTF-8, CP932 conversion failed); loading raw bytes\n"),
              std::string::npos);
}

// A path holding a zero byte names no file: the system would cut it there
// and open another one.
TEST(CommandErrorsE2E, AMessagePathHoldingAZeroByteIsRefused) {
    EngineSession s;
    const std::string file = s.writeGhostFile("messages.txt", "!!!msgj\n* 1 : hello\n");
    const std::string refused =
        R"({"error":"failed to load message file","ok":false,"status":500})";
    EXPECT_EQ(
        s.send({{"cmd", "load_messages"}, {"message_path", file + std::string(1, '\0') + "x"}}),
        refused);
    EXPECT_EQ(s.send({{"cmd", "load_messages"}, {"message_path", file}}),
              R"({"ok":true,"status":200})");
}

}  // namespace
