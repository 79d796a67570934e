// TavraVemuPlugin end to end with the real engine asking for host
// operations: SAORI back-ends called from a dictionary, the local web helper,
// refusals, and the limit of host operations per exchange.

#ifdef TAVRA_TEST_VEMU_CORE

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "standard_error_capture.h"
#include "vemu_core_plugin_fixture.h"

namespace {

using namespace tavra::testing;
using nlohmann::json;

const std::string kUnavailable =
    "PLUGIN/2.0 501 Host Capability Unavailable\r\nCharset: UTF-8\r\n\r\n";
const std::string kHelperFailure = "PLUGIN/2.0 502 Helper Failure\r\nCharset: UTF-8\r\n\r\n";
const std::string kNotLoaded = "PLUGIN/2.0 503 Not Loaded\r\nCharset: UTF-8\r\n\r\n";

// What a request asks for is in its headers: "saori" calls FUNCTIONEX on the
// Module with the Command and its Argument; "loads" calls LOADLIB Count
// times; "execute" calls EXECUTE with the Command. Each answers with the
// built-in's result as its Value.
const std::string kHostDictionary = std::string(kHeaderFunctions) + R"dic(
request {
    _wire = _argv[0]
    _id = Header(_wire, "ID")
    _value = ""
    if _id == "saori" {
        _value = FUNCTIONEX(Header(_wire, "Module"), Header(_wire, "Command"), Header(_wire, "Argument"))
    }
    elseif _id == "loads" {
        _count = Header(_wire, "Count")
        _value = 0
        _i = 0
        while "%(_i)" != _count {
            _value = _value + LOADLIB("saori/test.dll")
            _i = _i + 1
        }
    }
    elseif _id == "execute" {
        _value = EXECUTE(Header(_wire, "Command"))
    }
    "PLUGIN/2.0 200 OK%(CRLF)Charset: UTF-8%(CRLF)Value: %(_value)%(CRLF)%(CRLF)"
}
)dic";

class VemuCoreHostOperations : public VemuCorePluginFixture {
protected:
    void SetUp() override {
        json settings = TemporaryBundle::defaultSettings();
        addSaoriBackends(settings);
        addWebHelper(settings);
        useDictionaries({{"main.dic", "UTF-8", kHostDictionary}}, settings);
    }

    std::string saori(const std::string& module, const std::string& command,
                      const std::string& argument = "") {
        return get(
            {{"ID", "saori"}, {"Module", module}, {"Command", command}, {"Argument", argument}});
    }

    static std::string answer(const std::string& value) {
        return "PLUGIN/2.0 200 OK\r\nCharset: UTF-8\r\nValue: " + value + "\r\n\r\n";
    }

    std::string saoriLog() const { return bundle.ghostFile("../saori/saori.log"); }
};

TEST_F(VemuCoreHostOperations, ASaoriBackEndAnswersTheDictionaryThroughThePlugIn) {
    ASSERT_TRUE(load());
    const pid_t engine = runningEngine();
    EXPECT_EQ(saori(".\\SAORI\\Test.dll", "echo", "hi"), answer("hi"));
    // Its answer in Shift_JIS reaches the engine in UTF-8.
    EXPECT_EQ(saori("saori/test.dll", "sjis"), answer("\xe6\x97\xa5\xe6\x9c\xac"));
    EXPECT_EQ(saori("saori/test.dll", "refuse"), kUnavailable);
    EXPECT_EQ(saori("saori/other.dll", "echo", "x"), kUnavailable);
    EXPECT_EQ(runningEngine(), engine);
    EXPECT_EQ(saori("saori/test.dll", "echo", "again"), answer("again"));
    plugin.unload();
    const std::string folder = (bundle.resources() / "saori").string() + "/";
    EXPECT_EQ(saoriLog(), "plain load " + folder +
                              "\nplain request echo\nplain request sjis\nplain request refuse\n"
                              "plain request echo\nplain unload\n");
}

TEST_F(VemuCoreHostOperations, At255HostOperationsARequestStillSucceedsAndThe256thStopsTheEngine) {
    ASSERT_TRUE(load());
    EXPECT_EQ(get({{"ID", "loads"}, {"Count", "255"}}), answer("255"));
    const pid_t engine = runningEngine();
    EXPECT_EQ(get({{"ID", "loads"}, {"Count", "256"}}), kHelperFailure);
    EXPECT_TRUE(isGone(engine));
    EXPECT_EQ(get({{"ID", "x"}}), kNotLoaded);
}

TEST_F(VemuCoreHostOperations, OnlyTheGhostsWebServerMayBeStarted) {
    ASSERT_TRUE(load());
    EXPECT_EQ(get({{"ID", "execute"}, {"Command", "localweb\\qev_server.exe"}}), answer("1"));
    EXPECT_EQ(bundle.ghostFile("web_helper.log").rfind("start ", 0), 0u);
    EXPECT_EQ(get({{"ID", "execute"}, {"Command", "other.exe"}}), kUnavailable);
    EXPECT_GT(runningEngine(), 0);
}

TEST_F(VemuCoreHostOperations, AHostOperationRefusedWhileLoadingRejectsTheLoad) {
    json settings = TemporaryBundle::defaultSettings();
    useDictionaries({{"main.dic", "UTF-8", "load {\n    EXECUTE(\"other.exe\")\n}\n"}}, settings);
    StandardErrorCapture capture;
    EXPECT_FALSE(load());
    EXPECT_EQ(capture.finish(), "[TavraVemuPlugin] load rejected: status=200 unavailable=1\n");
    EXPECT_EQ(runningEngine(), -1);
}

}  // namespace

#endif  // TAVRA_TEST_VEMU_CORE
