// TavraOrlekPlugin against a scripted orlek_helper: the lines it writes and
// how it reads replies that the real helper never gives.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "helpers/support/orlek_test_programs.h"
#include "orlek_bundle.h"
#include "support/plugin_test_texts.h"
#include "support/process_state.h"

namespace {

using namespace tavra::testing;
using nlohmann::json;

// The X-Reply header tells the scripted helper which line to send back as its reply.
std::string replying(const std::string& line) {
    return "GET PLUGIN/2.0\r\nX-Reply: " + line + "\r\n\r\n";
}

class OrlekPluginProtocol : public ::testing::Test {
protected:
    OrlekBundle bundle{programs::scriptedOrlekHelper()};
    OrlekPlugin plugin{bundle};
};

TEST_F(OrlekPluginProtocol, TheLinesAreCompactObjectsWithSortedKeysAndAbsolutePaths) {
    ASSERT_TRUE(plugin.load());
    const std::string request = "GET PLUGIN/2.0\r\n\r\n";
    // The scripted helper echoes the request bytes back unchanged.
    EXPECT_EQ(plugin.request(request), request);
    plugin.library().unload();
    const std::string resources = std::filesystem::canonical(bundle.resources()).string();
    // One compact JSON line per command with keys in sorted order, canonical paths under
    // Resources, and the request bytes hex-encoded.
    EXPECT_EQ(bundle.payloadFile("helper.log"),
              R"({"cmd":"load","library":")" + resources + R"(/liborlek.dylib","root":")" +
                  resources + "/payload\"}\n" + R"({"cmd":"request","wire":")" + hex(request) +
                  "\"}\n" + "{\"cmd\":\"unload\"}\n");
}

TEST_F(OrlekPluginProtocol, OnlyALoadReplyWithOkTrueLoads) {
    const struct {
        const char* reply;
        bool loaded;
    } cases[] = {
        {R"({"ok":true})", true},   {R"({"ok":true,"more":1})", true},
        {R"({"ok":false})", false}, {"{}", false},
        {R"({"ok":"yes"})", false}, {"[true]", false},
        {R"({"ok":true)", false},   {"", false},
    };
    // Every case reloads the same plugin, after first writing the reply the scripted helper gives
    // to that load.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        bundle.writePayloadFile("load.reply", c.reply);
        EXPECT_EQ(plugin.load(), c.loaded);
        const pid_t helper = bundle.helperPid();
        // A rejected load reply must leave the helper it started stopped; an accepted reply keeps
        // it running.
        EXPECT_EQ(isGone(helper), !c.loaded);
    }
}

TEST_F(OrlekPluginProtocol, AnEmptyWireIsAnEmptyResponseNotANullOne) {
    ASSERT_TRUE(plugin.load());
    // Preset to 99 so the check sees the export write 0.
    long length = 99;
    const std::string request = replying(R"({"ok":true,"wire":""})");
    const char* response =
        plugin.library().requestRaw(request.data(), static_cast<long>(request.size()), &length);
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(length, 0);
    // An empty response is a non-null pointer to a NUL byte, which is distinct from the null
    // pointer a refusal gives.
    EXPECT_EQ(response[0], '\0');
}

TEST_F(OrlekPluginProtocol, ARefusalKeepsTheHelperAndAnUnreadableReplyStopsIt) {
    const struct {
        std::string reply;
        bool kept;
    } cases[] = {
        {R"({"ok":false})", true},
        {R"({"ok":false,"wire":"00"})", true},
        {"{}", true},
        {R"({"ok":true})", false},
        {R"({"ok":true,"wire":"4A"})", false},
        {R"({"ok":true,"wire":"4a4"})", false},
        {R"({"ok":true,"wire":"4g"})", false},
        {R"({"ok":true,"wire":74})", false},
        {R"({"ok":1,"wire":"4a"})", false},
        {R"(["ok"])", false},
        {R"({"ok":true,"wire":"4a")", false},
    };
    // ok:false, or an object without ok, is a refusal that keeps the helper; ok:true with a
    // missing, uppercase, odd-length, non-hex or non-text wire, a non-boolean ok, or broken JSON
    // stops it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        ASSERT_TRUE(plugin.load());
        const pid_t helper = bundle.helperPid();
        EXPECT_EQ(plugin.request(replying(c.reply)), std::nullopt);
        EXPECT_EQ(isGone(helper), !c.kept);
        // A follow-up request shows whether the helper is still usable: it is answered only when
        // the helper was kept.
        const std::optional<std::string> next = plugin.request("GET PLUGIN/2.0\r\n\r\n");
        EXPECT_EQ(next.has_value(), c.kept);
    }
}

TEST_F(OrlekPluginProtocol, AHelperThatExitsWithoutAReplyIsReaped) {
    ASSERT_TRUE(plugin.load());
    const pid_t helper = bundle.helperPid();
    // X-Die makes the scripted helper exit without replying.
    EXPECT_EQ(plugin.request("GET PLUGIN/2.0\r\nX-Die: 1\r\n\r\n"), std::nullopt);
    EXPECT_TRUE(isGone(helper));
}

}  // namespace
