/*
 * Tests how the bridge's port is found. portFromVariable reads the environment variable's decimal
 * text, portFromSettings reads the settings file's JSON "port", and bridgePort picks between them
 * for a folder. A failure is thrown as BridgeFailure, and failureOf turns it into its code so
 * whole tables of cases can be compared.
 */
#include "zuril_plugin/bridge_port.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "support/temporary_folder.h"
#include "zuril_plugin/response.h"

namespace tavra::zuril {
namespace {

// The code a port source fails with, or "" when it gives a port.
template <typename Read>
std::string failureOf(Read&& read) {
    // Any other exception type passes through and fails the test instead of being taken as a code.
    try {
        read();
        return "";
    } catch (const BridgeFailure& failure) {
        return std::string(failure.code());
    }
}

TEST(BridgePortVariable, ReadsAWholeDecimalNumberInRange) {
    const struct {
        const char* value;
        int port;
    } accepted[] = {{"1", 1}, {"65535", 65535}, {"8080", 8080}, {"  +8080", 8080}, {"\t0042", 42}};
    for (const auto& c : accepted) EXPECT_EQ(portFromVariable(c.value), c.port) << c.value;

    // Zero, anything above 65535, a trailing character even a space, hex, fractions and numbers
    // too long for any integer type are all refused.
    for (const char* value : {"", " ", "0", "65536", "-1", "8080x", "8080 ", "0x50", "80.0", "+",
                              "99999999999999999999999"}) {
        EXPECT_EQ(failureOf([&] { portFromVariable(value); }), kBridgeInvalidPort) << value;
    }
}

TEST(BridgePortSettings, ReadsAnIntegralNumberInRangeFromAnObject) {
    // A float with no fraction such as 8080.0 is taken, and whitespace around the object is
    // allowed. A number that is not whole, any other type, out of range values, a "Port" with
    // another case, a missing member, a non-object, an unclosed object and trailing text all fail.
    EXPECT_EQ(portFromSettings(R"({"port": 8080})"), 8080);
    EXPECT_EQ(portFromSettings(R"({"port": 8080.0, "other": [1, 2]})"), 8080);
    EXPECT_EQ(portFromSettings(R"({"port": 1})"), 1);
    EXPECT_EQ(portFromSettings(" {\"port\": 65535}\n"), 65535);
    for (const char* text : {R"({"port": 8080.5})", R"({"port": true})", R"({"port": "8080"})",
                             R"({"port": null})", R"({"port": 0})", R"({"port": 65536})",
                             R"({"port": -80})", R"({"port": 1e300})", R"({"Port": 8080})", "{}",
                             "[8080]", "8080", "", "{\"port\": 8080", "{\"port\": 8080} x"}) {
        EXPECT_EQ(failureOf([&] { portFromSettings(text); }), kBridgeInvalidPort) << text;
    }
}

// Within the 4096 bytes of the file, nesting deeper than anything read from
// outside may be is read over without being built.
TEST(BridgePortSettings, DeepNestingIsReadOverWithoutBeingBuilt) {
    // 2000 opening and 2000 closing brackets make 4000 bytes, under the 4096 limit. As another
    // member's value the nesting is skipped; at the top or as the port it is refused.
    const std::string deep = std::string(2000, '[') + std::string(2000, ']');
    EXPECT_EQ(portFromSettings("{\"other\":" + deep + ",\"port\":8080}"), 8080);
    EXPECT_EQ(failureOf([&] { portFromSettings(deep); }), kBridgeInvalidPort);
    EXPECT_EQ(failureOf([&] { portFromSettings("{\"port\":" + deep + "}"); }), kBridgeInvalidPort);
}

class BridgePortSource : public ::testing::Test {
protected:
    // The variable is cleared before and after each test, so none sees another's setting.
    void SetUp() override { unsetenv(kBridgePortVariable); }
    void TearDown() override { unsetenv(kBridgePortVariable); }

    void writeSettings(const std::string& text) {
        std::ofstream(folder.path() / kBridgeSettingsFile, std::ios::binary) << text;
    }

    tavra::testing::TemporaryFolder folder;
};

TEST_F(BridgePortSource, TheVariableWinsOverTheFileEvenWhenUnusable) {
    writeSettings(R"({"port": 1234})");
    EXPECT_EQ(bridgePort(folder.path()), 1234);
    setenv(kBridgePortVariable, "4321", 1);
    EXPECT_EQ(bridgePort(folder.path()), 4321);
    // An empty variable still wins and fails, instead of falling back to the file. With no folder
    // given, a set variable alone decides.
    setenv(kBridgePortVariable, "", 1);
    EXPECT_EQ(failureOf([&] { bridgePort(folder.path()); }), kBridgeInvalidPort);
    EXPECT_EQ(failureOf([&] { bridgePort(std::nullopt); }), kBridgeInvalidPort);
}

TEST_F(BridgePortSource, WithoutAReadableFileTheBridgeIsNotConfigured) {
    EXPECT_EQ(failureOf([&] { bridgePort(folder.path()); }), kBridgeNotConfigured);
    EXPECT_EQ(failureOf([&] { bridgePort(std::nullopt); }), kBridgeNotConfigured);
    // A folder in the file's place counts as no readable file.
    std::filesystem::create_directory(folder.path() / kBridgeSettingsFile);
    EXPECT_EQ(failureOf([&] { bridgePort(folder.path()); }), kBridgeNotConfigured);
}

TEST_F(BridgePortSource, AFileOfMoreThan4096BytesIsInvalid) {
    const std::string head = R"({"port": 8080})";
    // Exactly 4096 bytes is accepted, and one more byte makes the file invalid even though its
    // object is fine.
    writeSettings(head + std::string(4096 - head.size(), ' '));
    EXPECT_EQ(bridgePort(folder.path()), 8080);
    writeSettings(head + std::string(4097 - head.size(), ' '));
    EXPECT_EQ(failureOf([&] { bridgePort(folder.path()); }), kBridgeInvalidPort);
}

}  // namespace
}  // namespace tavra::zuril
