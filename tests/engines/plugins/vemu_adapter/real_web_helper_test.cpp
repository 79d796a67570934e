// TavraVemuPlugin starting and stopping the real qev_http_helper for the
// ghost's web server, and the helper serving the ghost's pages meanwhile.

#ifdef TAVRA_TEST_QEV_HTTP_HELPER

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "qev_support/helper_process.h"
#include "qev_support/http_client.h"
#include "support/plugin_test_texts.h"
#include "support/vemu_plugin_fixture.h"

namespace {

using namespace tavra::testing;
using nlohmann::json;

constexpr std::string_view kPage = "<p>the ghost's page</p>";

class VemuPluginRealWebHelper : public VemuPluginFixture {
protected:
    void SetUp() override {
        json settings = TemporaryBundle::defaultSettings();
        bundle.copyResource(programs::qevHttpHelper(), "qev_http_helper");
        settings["qev_http_helper"] = "qev_http_helper";
        bundle.writeSettings(settings);
        bundle.writeResource("ghost/localweb/html/index.html", kPage);
        port = qev::freeLoopbackPort();
        bundle.writeResource("ghost/qev_config.txt", "localhost_number, " + std::to_string(port) + "\r\n");
        ASSERT_TRUE(load());
    }

    // The answers the engine got to its request to start the server.
    std::string startServer() {
        return headerValue(startResponse(), "Host-Answers");
    }
    std::string startResponse() { return get({{"X-Host-Op", executeOperation("localweb/qev_server.exe")}}); }

    std::string page() {
        return qev::roundTrip(port, qev::request("GET / HTTP/1.1", {"Host: localhost:" + std::to_string(port)}));
    }

    std::filesystem::path runningSignal() const { return bundle.ghost() / "localweb/running.signal"; }

    int port = 0;
};

const std::string kStarted = R"([{"exit_code":0,"ok":true,"status":200}])";

TEST_F(VemuPluginRealWebHelper, TheHelperServesTheGhostUntilThePlugInUnloads) {
    ASSERT_EQ(startServer(), kStarted);
    EXPECT_TRUE(std::filesystem::exists(runningSignal()));
    const std::string answer = page();
    EXPECT_EQ(qev::statusLine(answer), "HTTP/1.1 200 OK");
    EXPECT_EQ(qev::body(answer), kPage);
    // A second start finds it running.
    EXPECT_EQ(startServer(), kStarted);
    EXPECT_EQ(qev::body(page()), kPage);

    plugin.unload();
    EXPECT_FALSE(std::filesystem::exists(runningSignal()));
    // Nothing is left behind that would refuse the next start.
    ASSERT_TRUE(load());
    EXPECT_EQ(startServer(), kStarted);
    EXPECT_EQ(qev::body(page()), kPage);
}

TEST_F(VemuPluginRealWebHelper, AStaleRunningSignalRefusesTheStart) {
    bundle.writeResource("ghost/localweb/running.signal", "");
    // The refusal turns the request into 501.
    EXPECT_EQ(startResponse(), "PLUGIN/2.0 501 Host Capability Unavailable\r\nCharset: UTF-8\r\n\r\n");
    EXPECT_TRUE(std::filesystem::exists(runningSignal()));
}

}  // namespace

#endif
