/*
 * Tests readSnapshot, which turns a bridge reply into a BridgeSnapshot holding the session and one
 * entry per instance, or throws BridgeFailure. The replies come from the builders in
 * bridge_replies.h. failureOf reduces each reply to "" or the failure code. The cases cover the
 * reply's own members, each instance's key texts and their length limit, and id rules, including
 * which failure is reported when several apply.
 */
#include "zuril_plugin/bridge_snapshot.h"

#include <gtest/gtest.h>

#include "bridge_replies.h"
#include "zuril_plugin/response.h"

namespace tavra::zuril {
namespace {

using nlohmann::json;
using tavra::testing::playerInstance;
using tavra::testing::snapshotObject;

// "" means the reply was read, and otherwise the result is the thrown code.
std::string failureOf(const json& reply) {
    try {
        readSnapshot(reply);
        return "";
    } catch (const BridgeFailure& failure) {
        return std::string(failure.code());
    }
}

// Builds `count` valid instances with distinct ids p0, p1 and so on, for testing the instance
// limit.
json instances(std::size_t count) {
    json list = json::array();
    for (std::size_t i = 0; i < count; ++i) list.push_back(playerInstance("p" + std::to_string(i), "play", "a.mid"));
    return list;
}

// playFile and fileName come from separate keys, so they can differ. wrd is kept only when it is a
// string: the number 5 gives nullopt instead of a failure.
TEST(BridgeSnapshot, ReadsSessionInstancesAndTheOptionalTextWrd) {
    json first = playerInstance("one", "play", "dir/a.neo", "Title");
    first["getplayfile"] = "C:/a.neo";
    first["wrd"] = "Karaoke";
    json second = playerInstance("two", "stop", "", "");
    second["wrd"] = 5;
    const BridgeSnapshot snapshot = readSnapshot(snapshotObject(json::array({first, second}), "run-7"));
    EXPECT_EQ(snapshot.session, "run-7");
    ASSERT_EQ(snapshot.instances.size(), 2u);
    EXPECT_EQ(snapshot.instances[0].id, "one");
    EXPECT_EQ(snapshot.instances[0].status, "play");
    EXPECT_EQ(snapshot.instances[0].playFile, "C:/a.neo");
    EXPECT_EQ(snapshot.instances[0].fileName, "dir/a.neo");
    EXPECT_EQ(snapshot.instances[0].title, "Title");
    EXPECT_EQ(snapshot.instances[0].wrd, "Karaoke");
    EXPECT_EQ(snapshot.instances[1].wrd, std::nullopt);
}

TEST(BridgeSnapshot, RefusesAReplyThatIsNoSnapshot) {
    std::vector<json> replies;
    // Each of the three members is removed in turn, each giving one refused reply.
    for (const char* member : {"protocol", "session", "instances"}) {
        json reply = snapshotObject(json::array());
        reply.erase(member);
        replies.push_back(reply);
    }
    // This covers a wrong protocol text, wrong types, a non-array instances and 33 instances, one
    // over the 32 that the last check accepts.
    const std::pair<const char*, json> wrongValues[] = {
        {"protocol", "tavra-zuril-dde/2"}, {"protocol", 1},      {"session", nullptr},
        {"session", 3},                    {"instances", json::object()}, {"instances", "[]"},
        {"instances", instances(33)},
    };
    for (const auto& [member, value] : wrongValues) {
        json reply = snapshotObject(json::array());
        reply[member] = value;
        replies.push_back(reply);
    }
    // An "error" member refuses the reply whatever its value, even null or false.
    for (const json& error : {json(nullptr), json("failed"), json(false)}) {
        json reply = snapshotObject(json::array());
        reply["error"] = error;
        replies.push_back(reply);
    }
    replies.push_back(json::array());
    for (const json& reply : replies) {
        EXPECT_EQ(failureOf(reply), kBridgeInvalidSnapshot) << reply.dump();
    }
    EXPECT_EQ(failureOf(snapshotObject(instances(32))), "");
}

TEST(BridgeSnapshot, RefusesAnInstanceWithAKeyTextMissingWrongOrTooLong) {
    // Texts are limited to 8192 UTF-16 units. 8190 bytes of x plus one four-byte character reach
    // exactly 8192, and a trailing "y" makes 8193.
    const std::string longest(8192, 'x');
    // Characters outside the Basic Multilingual Plane count two.
    const std::string wideLongest = std::string(8190, 'x') + "\xf0\x9f\x8e\xb5";
    json accepted = playerInstance(longest, longest, longest, wideLongest);
    accepted["getplayfile"] = longest;
    EXPECT_EQ(failureOf(snapshotObject(json::array({accepted}))), "");

    // These elements are not instance objects, so each fails on its own. So does every key in turn
    // when it is null, a number, an array, one unit too long, or missing.
    std::vector<json> elements{json("p1"), json::array(), json(nullptr)};
    for (const char* key : {"id", "getstatus", "getplayfile", "getfilename", "gettitle"}) {
        for (const json& value : {json(nullptr), json(1), json::array(), json(longest + "y"),
                                  json(wideLongest + "y")}) {
            json element = playerInstance("p1", "play", "a.mid");
            element[key] = value;
            elements.push_back(element);
        }
        json missing = playerInstance("p1", "play", "a.mid");
        missing.erase(key);
        elements.push_back(missing);
    }
    for (const json& element : elements) {
        EXPECT_EQ(failureOf(snapshotObject(json::array({element}))), kBridgeInvalidInstance) << element.dump();
    }
}

// An empty id is reported as a duplicate. Elements are checked in order and the first failure
// decides: a, a, broken is a duplicate, while a, broken, a is an invalid instance.
TEST(BridgeSnapshot, RefusesEmptyAndRepeatedIdsAndTheFirstFailureDecides) {
    const json a = playerInstance("a", "play", "a.mid");
    const json empty = playerInstance("", "play", "a.mid");
    json broken = a;
    broken["gettitle"] = 1;
    EXPECT_EQ(failureOf(snapshotObject(json::array({empty}))), kBridgeDuplicateInstance);
    EXPECT_EQ(failureOf(snapshotObject(json::array({a, a}))), kBridgeDuplicateInstance);
    EXPECT_EQ(failureOf(snapshotObject(json::array({a, a, broken}))), kBridgeDuplicateInstance);
    EXPECT_EQ(failureOf(snapshotObject(json::array({a, broken, a}))), kBridgeInvalidInstance);
    // Ids are compared exactly: these are three instances.
    const json distinct = json::array({a, playerInstance("a\r", "play", "x.mid"),
                                       playerInstance("a\n", "play", "x.mid"),
                                       playerInstance("A", "play", "x.mid")});
    EXPECT_EQ(readSnapshot(snapshotObject(distinct)).instances.size(), 4u);
}

}  // namespace
}  // namespace tavra::zuril
