// Command lines and save files shaped to harm the engine: nesting far beyond
// what any command or saved variable needs, and files that are not what they
// seem. Every line still gets exactly one reply, and the engine goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_session.h"

namespace {

using nlohmann::json;
using vemu_test::EngineSession;

const std::vector<size_t> kDepths = {100000, 1000000, 10000000};

std::string nestingRefused() {
    return json{{"error", "JSON nesting too deep"}, {"ok", false}, {"status", 500}}.dump();
}

std::string nestedArrays(size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

std::string nestedObjects(size_t depth) {
    std::string text;
    text.reserve(depth * 6 + 2);
    for (size_t i = 0; i < depth; ++i)
        text += "{\"h\":";
    text += "\"\"";
    text.append(depth, '}');
    return text;
}

TEST(HostileInputE2E, EveryDeeplyNestedLineGetsOneReplyAndTheEngineGoesOn) {
    EngineSession s;
    for (const size_t depth : kDepths) {
        SCOPED_TRACE(depth);
        EXPECT_EQ(
            s.exchange(R"({"cmd":"request","id":"OnBoot","ref":)" + nestedArrays(depth) + "}"),
            nestingRefused());
        EXPECT_EQ(
            s.exchange(R"({"cmd":"request","id":"OnBoot","headers":)" + nestedObjects(depth) + "}"),
            nestingRefused());
        EXPECT_EQ(s.exchange(R"({"cmd":"load","dic_entries":)" + nestedArrays(depth) + "}"),
                  nestingRefused());
        EXPECT_EQ(s.exchange(nestedArrays(depth)), nestingRefused());
    }
    EXPECT_EQ(s.exchange(R"({"cmd":"load"})"), EngineSession::loadedReply({}));
    EXPECT_EQ(s.engine().closeInputAndWait(), 0);
}

// A saved variable nested too deep to decode is skipped like any member that
// does not decode: the others come back, the dictionary's load runs, and
// the ghost loads again the next time.
TEST(HostileInputE2E, ASaveFileNestedTooDeepCostsOnlyThatVariable) {
    EngineSession s;
    s.writeGhostFile("main.dic",
                     "load {\n    loaded = \"yes\"\n}\n"
                     "Show {\n    \"%(before) %(after) %(loaded)\"\n}\n");
    for (const size_t depth : kDepths) {
        SCOPED_TRACE(depth);
        // Each level of a saved array is an object holding an array.
        std::string deep;
        deep.reserve(depth * 9);
        for (size_t level = 0; level < depth / 2; ++level)
            deep += R"({"t":"a","v":[)";
        for (size_t level = 0; level < depth / 2; ++level)
            deep += "]}";
        s.writeGhostFile(
            "vemu_variable.cfg",
            R"({"after":{"delimiter":",","t":"i","v":7},"before":{"t":"s","v":"kept"},)"
            R"("deep":)" +
                deep + "}");
        for (int load = 0; load < 2; ++load) {
            ASSERT_EQ(s.send(s.loadCommand({{"main.dic", ""}})),
                      EngineSession::loadedReply({s.ghostRoot() + "/main.dic"}));
            EXPECT_EQ(s.send(EngineSession::requestCommand("Show")),
                      EngineSession::valueReply("kept 7 yes"));
        }
    }
}

}  // namespace
