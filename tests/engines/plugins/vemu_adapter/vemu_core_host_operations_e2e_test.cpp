// TavraVemuPlugin end to end with the real engine asking for host
// operations: SAORI back-ends called from a dictionary, the local web helper,
// refusals, and the limit of host operations per exchange.

#ifdef TAVRA_TEST_VEMU_CORE

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/plugin_test_texts.h"
#include "support/standard_error_capture.h"
#include "support/vemu_core_plugin_fixture.h"

namespace {

using namespace tavra::testing;
using nlohmann::json;

const std::string kUnavailable =
    "PLUGIN/2.0 501 Host Capability Unavailable\r\nCharset: UTF-8\r\n\r\n";

// What a request asks for is in its headers: "saori" calls FUNCTIONEX on the
// Module with the Command and its Argument; "loads" calls LOADLIB Count
// times; "execute" and "execute_wait" call EXECUTE and EXECUTE_WAIT with the
// Command; "fmo" calls READFMO. Each answers with the built-in's result as its
// Value.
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
    elseif _id == "execute_wait" {
        _value = EXECUTE_WAIT(Header(_wire, "Command"))
    }
    elseif _id == "fmo" {
        _value = READFMO()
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
    EXPECT_EQ(saori("saori/short.dll", "echo", "short"), answer("short"));
    EXPECT_EQ(runningEngine(), engine);
    plugin.unload();
    const std::string folder = (bundle.resources() / "saori").string() + "/";
    EXPECT_EQ(saoriLog(), "plain load " + folder + "\nplain request echo\nplain request sjis\n" +
                              "short load " + folder + "\nshort request echo\n" +
                              "short unload\nplain unload\n");
}

// Whatever the dictionary answers, a request during which the plug-in
// refused an operation gets 501; the engine runs on, and the next request
// is answered as usual.
TEST_F(VemuCoreHostOperations, OperationsThePlugInDoesNotServeGive501AndKeepTheEngine) {
    ASSERT_TRUE(load());
    const pid_t engine = runningEngine();
    const HeaderLines cases[] = {
        {{"ID", "execute"}, {"Command", "other.exe"}},
        {{"ID", "execute_wait"}, {"Command", "localweb/qev_server.exe"}},
        {{"ID", "fmo"}},
        {{"ID", "saori"}, {"Module", "saori/other.dll"}, {"Command", "echo"}},
        {{"ID", "saori"}, {"Module", "saori/missing.dll"}, {"Command", "echo"}},
        {{"ID", "saori"}, {"Module", "saori/test.dll"}, {"Command", "refuse"}},
    };
    for (const HeaderLines& headers : cases) {
        SCOPED_TRACE(pluginMessage("GET", headers));
        EXPECT_EQ(get(headers), kUnavailable);
        EXPECT_EQ(runningEngine(), engine);
    }
    EXPECT_EQ(get({{"ID", "x"}}), answer(""));
    EXPECT_EQ(bundle.ghostFile("web_helper.log"), "");
}

TEST_F(VemuCoreHostOperations, At255HostOperationsARequestStillSucceedsAndThe256thStopsTheEngine) {
    ASSERT_TRUE(load());
    EXPECT_EQ(get({{"ID", "loads"}, {"Count", "255"}}), answer("255"));
    const pid_t engine = runningEngine();
    EXPECT_EQ(get({{"ID", "loads"}, {"Count", "256"}}), kHelperFailure);
    EXPECT_TRUE(isGone(engine));
    EXPECT_EQ(get({{"ID", "x"}}), kNotLoaded);
}

TEST_F(VemuCoreHostOperations, TheGhostsWebServerStartsTheWebHelperOnce) {
    ASSERT_TRUE(load());
    EXPECT_EQ(get({{"ID", "execute"}, {"Command", "localweb\\qev_server.exe"}}), answer("1"));
    EXPECT_EQ(get({{"ID", "execute"}, {"Command", "localweb/qev_server.exe"}}), answer("1"));
    const std::string log = bundle.ghostFile("web_helper.log");
    ASSERT_EQ(log.rfind("start ", 0), 0u);
    EXPECT_EQ(log.find('\n'), log.size() - 1);
    const pid_t helper = static_cast<pid_t>(std::stol(log.substr(6)));
    plugin.unload();
    EXPECT_TRUE(isGone(helper));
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
