/*
 * Drives the SAORI built-ins against a scripted host callback: each test queues the host's JSON
 * replies in host.replies and reads host.calls to see which operation and parameters the VM sent.
 * Replies are used one per host call, in order. The fixture attaches host to the VM it inherits
 * from GhostVm, and a test detaches it with setCallback(nullptr) to reach the no-host path.
 * vm.valueex holds the values of the last request and vm.lastError the host's status after a
 * failed one.
 */
#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "files_builtin_vm.h"
#include "scripted_callback.h"

namespace {

using nlohmann::json;

// A raw SAORI answer: status line, a Result header and two values, ended by a blank line;
// REQUESTLIB answers its Result "5" and stores "a" and "b" as valueex.
constexpr const char* kAnswer = "SAORI/1.0 200 OK\r\nResult: 5\r\nValue0: a\r\nValue1: b\r\n\r\n";

class SaoriBuiltins : public ::testing::Test, public GhostVm {
protected:
    ScriptedCallback host;

    // Set in the constructor so every test starts with a host attached.
    SaoriBuiltins() { vm.setCallback(&host); }

    // Also checks that every stored value is a string, since values of other kinds are converted
    // to text when stored.
    std::vector<std::string> valueexTexts() {
        std::vector<std::string> texts;
        for (const Value& v : vm.valueex) {
            EXPECT_EQ(v.getType(), ValueType::STRING);
            texts.push_back(v.asString());
        }
        return texts;
    }
};

TEST_F(SaoriBuiltins, LoadAndUnloadAnswerWhetherTheHostSaidOk) {
    // The replies pair with the calls in order: success gives 1, ok false gives 0, an object
    // without "ok" also gives 0, and the unload succeeds.
    host.replies = {json{{"ok", true}}, json{{"ok", false}, {"status", 404}}, json::object(),
                    json{{"ok", true}}};
    EXPECT_TRUE(isInt(call("LOADLIB", {Value("calc.dll")}), 1));
    EXPECT_TRUE(isInt(call("FUNCTIONLOAD", {Value("calc.dll")}), 0));
    EXPECT_TRUE(isInt(call("LOADLIB", {Value("calc.dll")}), 0));
    EXPECT_TRUE(isInt(call("UNLOADLIB", {Value("calc.dll")}), 1));
    // A refused load leaves lastError at 0, unlike a failed request, which stores the status.
    EXPECT_EQ(vm.lastError, 0);
    ASSERT_EQ(host.calls.size(), 4u);
    EXPECT_EQ(host.calls[0].operation, "plugin:saori_load");
    EXPECT_EQ(host.calls[0].params.dump(), R"({"module":"calc.dll"})");
    EXPECT_EQ(host.calls[1].operation, "plugin:saori_load");
    EXPECT_EQ(host.calls[3].operation, "plugin:saori_unload");

    // Without a module name the host is never asked, so the count of host calls stays at 4.
    EXPECT_TRUE(isInt(call("LOADLIB"), 0));
    EXPECT_TRUE(isInt(call("UNLOADLIB"), 0));
    EXPECT_EQ(host.calls.size(), 4u);
    vm.setCallback(nullptr);
    // With no callback attached the load answers 0.
    EXPECT_TRUE(isInt(call("LOADLIB", {Value("calc.dll")}), 0));
}

TEST_F(SaoriBuiltins, RequestReadsTheModulesRawAnswer) {
    host.replies = {json{{"ok", true}, {"response", kAnswer}, {"status", 200}}};
    EXPECT_TRUE(isText(call("REQUESTLIB", {Value("calc.dll"), Value("raw request")}), "5"));
    EXPECT_EQ(host.calls[0].operation, "plugin:saori_request");
    // nlohmann::json keeps object keys sorted, so the dump lists charset, module and request in
    // that order.
    EXPECT_EQ(host.calls[0].params.dump(),
              R"({"charset":"UTF-8","module":"calc.dll","request":"raw request"})");
    EXPECT_EQ(valueexTexts(), (std::vector<std::string>{"a", "b"}));
    // valueex1 reads the second value and valueex2 lies past the end, giving an empty string.
    EXPECT_TRUE(isText(call("valueex1"), "b"));
    EXPECT_TRUE(isText(call("valueex2"), ""));
    // Without a number, valueex answers every stored value as one array.
    const Value all = call("valueex");
    ASSERT_EQ(all.getType(), ValueType::ARRAY);
    ASSERT_EQ(all.arraySize(), 2u);
    EXPECT_TRUE(isText(all.asArray()[0], "a"));
    EXPECT_TRUE(isText(all.asArray()[1], "b"));
}

TEST_F(SaoriBuiltins, RequestTakesAStructuredAnswerFirst) {
    host.replies = {
        json{{"ok", true}, {"result", "r"}, {"values", {"x", 2, json{{"k", true}}, nullptr}}},
        json{{"ok", true}, {"response", kAnswer}, {"result", "r"}},
        json{{"ok", true}, {"response", kAnswer}, {"result", 5}, {"values", {"x"}}},
        json{{"ok", true}, {"response", 5}},
        json{{"ok", true}, {"result", "only"}, {"values", "x"}}};
    EXPECT_TRUE(isText(call("REQUESTLIB", {Value("m"), Value("q")}), "r"));
    // Values that are not texts become text: the number 2 as "2", an object as its JSON dump and
    // null as "null".
    EXPECT_EQ(valueexTexts(), (std::vector<std::string>{"x", "2", R"({"k":true})", "null"}));
    // "result" wins over "response"; without "values" there are none.
    EXPECT_TRUE(isText(call("REQUESTLIB", {Value("m"), Value("q")}), "r"));
    EXPECT_TRUE(vm.valueex.empty());
    // A "result" that is no text leaves the raw answer to be read.
    EXPECT_TRUE(isText(call("REQUESTLIB", {Value("m"), Value("q")}), "5"));
    EXPECT_EQ(valueexTexts(), (std::vector<std::string>{"a", "b"}));
    // A "response" that is not text gives an empty answer and no values.
    EXPECT_TRUE(isText(call("REQUESTLIB", {Value("m"), Value("q")}), ""));
    EXPECT_TRUE(vm.valueex.empty());
    EXPECT_TRUE(isText(call("REQUESTLIB", {Value("m"), Value("q")}), "only"));
    EXPECT_TRUE(vm.valueex.empty());
}

TEST_F(SaoriBuiltins, AFailedRequestEmptiesTheValuesAndKeepsTheHostsStatus) {
    host.replies = {json{{"ok", true}, {"response", kAnswer}}, json{{"ok", false}},
                    json{{"ok", false}, {"status", 501}}, json{{"ok", true}, {"response", kAnswer}},
                    json{{"ok", true}, {"response", kAnswer}}};
    call("REQUESTLIB", {Value("m"), Value("q")});
    ASSERT_EQ(vm.valueex.size(), 2u);
    // ok false without a status sets lastError to 1; with one, the status itself is stored, as 501
    // below shows.
    EXPECT_TRUE(isText(call("REQUESTLIB", {Value("m"), Value("q")}), ""));
    EXPECT_TRUE(vm.valueex.empty());
    EXPECT_EQ(vm.lastError, 1);
    EXPECT_TRUE(isText(call("REQUESTLIB", {Value("m"), Value("q")}), ""));
    EXPECT_EQ(vm.lastError, 501);

    // Too few arguments or no host: nothing is asked, the values still go.
    call("REQUESTLIB", {Value("m"), Value("q")});
    ASSERT_FALSE(vm.valueex.empty());
    // With one argument the host is not asked, yet the values from the call before are still
    // cleared.
    EXPECT_TRUE(isText(call("REQUESTLIB", {Value("m")}), ""));
    EXPECT_TRUE(vm.valueex.empty());
    call("REQUESTLIB", {Value("m"), Value("q")});
    vm.setCallback(nullptr);
    EXPECT_TRUE(isText(call("REQUESTLIB", {Value("m"), Value("q")}), ""));
    EXPECT_TRUE(vm.valueex.empty());
    EXPECT_EQ(vm.lastError, 501);
    // Five host calls: the requests at 690, 692, 695, 699 and 703; the ones at 701 and 705 never
    // reached the host.
    EXPECT_EQ(host.calls.size(), 5u);
}

TEST_F(SaoriBuiltins, AnswerMembersOfTheWrongKindEndTheCall) {
    // Each answer has a member of the wrong JSON kind: "ok" as text, number or null, or "status"
    // as text or a boolean; each of these ends the call with an exception.
    const std::vector<std::pair<const char*, json>> answers{
        {"LOADLIB", json{{"ok", "true"}}},
        {"UNLOADLIB", json{{"ok", 1}}},
        {"REQUESTLIB", json{{"ok", nullptr}}},
        {"REQUESTLIB", json{{"ok", false}, {"status", "500"}}},
        {"FUNCTIONEX", json{{"ok", false}, {"status", false}}},
    };
    for (const auto& [name, answer] : answers) {
        // Replies are reset on each pass, so each call sees only its own answer.
        host.replies = {answer};
        EXPECT_THROW(call(name, {Value("m"), Value("q")}), std::exception)
            << name << " " << answer.dump();
    }
}

TEST_F(SaoriBuiltins, TheCharsetIsTheScriptsChoiceThenTheArgumentThenUtf8) {
    call("REQUESTLIB", {Value("m"), Value("q"), Value("EUC-JP")});
    EXPECT_EQ(host.calls.back().params.at("charset"), "EUC-JP");
    EXPECT_TRUE(isInt(call("CHARSETLIB", {Value("Shift_JIS")}), 1));
    // Once CHARSETLIB has chosen Shift_JIS, the EUC-JP argument is ignored.
    call("REQUESTLIB", {Value("m"), Value("q"), Value("EUC-JP")});
    EXPECT_EQ(host.calls.back().params.at("charset"), "Shift_JIS");
    EXPECT_TRUE(isInt(call("CHARSETLIBEX", {Value("ISO-2022-JP")}), 1));
    // CHARSETLIB without an argument still answers 1 and keeps the charset already chosen,
    // ISO-2022-JP.
    EXPECT_TRUE(isInt(call("CHARSETLIB"), 1));
    call("FUNCTIONEX", {Value("m")});
    EXPECT_EQ(host.calls.back().params.at("charset"), "ISO-2022-JP");
    // The request text itself always says UTF-8.
    EXPECT_EQ(host.calls.back().params.at("request"),
              "EXECUTE SAORI/1.0\r\nCharset: UTF-8\r\n\r\n");
    // An empty choice clears it, and requests fall back to UTF-8.
    EXPECT_TRUE(isInt(call("CHARSETLIB", {Value("")}), 1));
    call("REQUESTLIB", {Value("m"), Value("q")});
    EXPECT_EQ(host.calls.back().params.at("charset"), "UTF-8");
}

TEST_F(SaoriBuiltins, FunctionExBuildsTheRequestFromItsArguments) {
    host.replies = {json{{"ok", true}, {"response", kAnswer}}};
    // SAORI is an alias of FUNCTIONEX; the arguments after the module become Argument0 and
    // Argument1 in order, with the number 1 written as text.
    EXPECT_TRUE(isText(call("SAORI", {Value("calc.dll"), Value(1), Value("x")}), "5"));
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].params.dump(),
              R"({"charset":"UTF-8","module":"calc.dll","request":)"
              R"("EXECUTE SAORI/1.0\r\nCharset: UTF-8\r\nArgument0: 1\r\nArgument1: x\r\n\r\n"})");
    EXPECT_TRUE(isText(call("valueex0"), "a"));
    // Without a module FUNCTIONEX answers "" and asks nothing, so the count of host calls stays at
    // one.
    EXPECT_TRUE(isText(call("FUNCTIONEX"), ""));
    EXPECT_EQ(host.calls.size(), 1u);
}

TEST_F(SaoriBuiltins, FunctionExGoesThroughTheRegisteredRequestlib) {
    std::vector<Value> seen;
    // Replacing the table entry shows FUNCTIONEX looks up REQUESTLIB when it is called, handing it
    // the module and the request text it built.
    vm.builtins["REQUESTLIB"] = [&seen](const std::vector<Value>& args) {
        seen = args;
        return Value("stand-in");
    };
    EXPECT_TRUE(isText(call("FUNCTIONEX", {Value("m"), Value(2.5)}), "stand-in"));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].asString(), "m");
    EXPECT_EQ(seen[1].asString(), "EXECUTE SAORI/1.0\r\nCharset: UTF-8\r\nArgument0: 2.5\r\n\r\n");
}

}  // namespace
