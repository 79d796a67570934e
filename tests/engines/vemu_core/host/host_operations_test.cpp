// The engine core's host callbacks in process, over pipes: the line each
// operation writes and what it makes of the answer it reads back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "host/line_channel.h"
#include "host/vemu_core.h"
#include "support/vemu_process.h"

namespace {

using nlohmann::json;

// Answers are written into one pipe before an operation runs; the lines the
// core writes are read back from the other.
class HostExchange : public ::testing::Test {
protected:
    // answers: the test writes at [1] and the channel reads at [0]. lines: the channel writes at
    // [1] and the test reads at [0]. The value -1 marks an end already closed, so TearDown skips
    // it.
    int answers[2] = {-1, -1};
    int lines[2] = {-1, -1};
    std::unique_ptr<LineChannel> channel;
    std::unique_ptr<VemuCore> core;

    void SetUp() override {
        ASSERT_EQ(::pipe2(answers, O_CLOEXEC), 0);
        // The lines pipe is non-blocking, so the read loop in written() stops once the pipe is
        // empty instead of waiting for more.
        ASSERT_EQ(::pipe2(lines, O_CLOEXEC | O_NONBLOCK), 0);
        channel = std::make_unique<LineChannel>(answers[0], lines[1]);
        // The core holds only a pointer to the channel. TearDown therefore destroys the core
        // before the channel and closes the descriptors last.
        core = std::make_unique<VemuCore>(channel.get());
    }
    void TearDown() override {
        core.reset();
        channel.reset();
        for (int fd : {answers[0], answers[1], lines[0], lines[1]})
            if (fd >= 0) ::close(fd);
    }

    // Answers go into the pipe before the call, because the core reads its answer straight after
    // writing its line. Small writes fit in the pipe buffer without blocking.
    void answer(const std::string& bytes) {
        ASSERT_EQ(::write(answers[1], bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    // Closing the write end makes the channel's reads reach end of input once the buffered bytes
    // are used up.
    void closeParentsEnd() {
        ::close(answers[1]);
        answers[1] = -1;
    }

    // Every line the core has written so far.
    std::vector<std::string> written() {
        // Drains all the bytes written so far and splits them at line feeds. A trailing fragment
        // with no line feed fails the test and is not returned.
        std::string bytes;
        char chunk[4096];
        ssize_t n;
        while ((n = ::read(lines[0], chunk, sizeof chunk)) > 0)
            bytes.append(chunk, static_cast<size_t>(n));
        std::vector<std::string> out;
        size_t start = 0;
        for (size_t nl; (nl = bytes.find('\n', start)) != std::string::npos; start = nl + 1)
            out.push_back(bytes.substr(start, nl - start));
        EXPECT_EQ(start, bytes.size()) << "a line without its line feed";
        return out;
    }
};

TEST_F(HostExchange, EachOperationWritesItsLineAndHandsOnTheAnswer) {
    // Five answers for five calls, taken strictly in order, one line each.
    answer(
        "{\"exit_code\":3,\"ok\":true}\n{\"ok\":true}\n{\"ok\":true,\"snapshot\":\"s\"}\n"
        "{\"size\":1}\n{\"ok\":true,\"x\":[1]}\n");
    EXPECT_EQ(core->executeCommandWithArguments("cmd", true, "a b").dump(),
              R"({"exit_code":3,"ok":true})");
    // The call without arguments writes an empty "arguments" string.
    EXPECT_EQ(core->executeCommand("cmd", false).dump(), R"({"ok":true})");
    EXPECT_EQ(core->fmoOperation("read", {{"name", "X"}}).dump(), R"({"ok":true,"snapshot":"s"})");
    EXPECT_EQ(core->fileOperation("stat", {{"path", "p"}}).dump(), R"({"size":1})");
    EXPECT_EQ(core->pluginOperation("saori_load", {{"module", "m"}}).dump(),
              R"({"ok":true,"x":[1]})");
    EXPECT_EQ(
        written(),
        (std::vector<std::string>{
            R"({"host_op":"execute","params":{"arguments":"a b","command":"cmd","wait":true}})",
            R"({"host_op":"execute","params":{"arguments":"","command":"cmd","wait":false}})",
            R"({"host_op":"fmo","params":{"operation":"read","params":{"name":"X"}}})",
            R"({"host_op":"file","params":{"operation":"stat","params":{"path":"p"}}})",
            R"({"host_op":"plugin","params":{"operation":"saori_load","params":{"module":"m"}}})",
        }));
}

// One answer line, with what the direct operations and the plugin operation each return for it.
struct AnswerCase {
    const char* what;
    std::string line;
    std::string direct;  // what execute, fmo and file hand on
    std::string plugin;  // what the plugin operation hands on
};

// Direct operations return any single JSON value that parses, and `{}` for anything else. The
// plugin operation also needs an ok member, and it unwraps a `host_op:"plugin"` answer whose
// params is an object, whatever the outer ok says.
TEST_F(HostExchange, AnswersAsTheCallersReceiveThem) {
    const std::string missingOk = R"({"error":"invalid plugin response: missing ok","ok":false})";
    const std::vector<AnswerCase> cases{
        {"not JSON", "not json", "{}", missingOk},
        {"empty", "", "{}", missingOk},
        {"two values", "{} {}", "{}", missingOk},
        {"blanks and a carriage return", " {\"ok\" : true}\r", R"({"ok":true})", R"({"ok":true})"},
        {"no object", "[1,2]", "[1,2]", missingOk},
        {"no ok", R"({"status":200})", R"({"status":200})", missingOk},
        {"ok of any kind passes", R"({"ok":"yes"})", R"({"ok":"yes"})", R"({"ok":"yes"})"},
        {"shaped like the host-operation line",
         R"({"host_op":"plugin","ok":false,"params":{"ok":true,"response":"R"}})",
         R"({"host_op":"plugin","ok":false,"params":{"ok":true,"response":"R"}})",
         R"({"ok":true,"response":"R"})"},
        {"inner object without ok", R"({"host_op":"plugin","ok":true,"params":{"status":1}})",
         R"({"host_op":"plugin","ok":true,"params":{"status":1}})", missingOk},
        {"another operation's shape", R"({"host_op":"fmo","params":{"ok":true}})",
         R"({"host_op":"fmo","params":{"ok":true}})", missingOk},
        {"params no object", R"({"host_op":"plugin","ok":true,"params":[1]})",
         R"({"host_op":"plugin","ok":true,"params":[1]})",
         R"({"host_op":"plugin","ok":true,"params":[1]})"},
        {"host_op no text", R"({"host_op":5,"ok":true})", R"({"host_op":5,"ok":true})",
         json{{"error",
               "failed to parse response: [json.exception.type_error.302] type must "
               "be string, but is number"},
              {"ok", false}}
             .dump()},
    };
    for (const AnswerCase& c : cases) {
        // Four copies, one for each call below, so every case starts and ends with the answer pipe
        // empty.
        answer(c.line + "\n" + c.line + "\n" + c.line + "\n" + c.line + "\n");
        EXPECT_EQ(core->executeCommandWithArguments("c", false, "").dump(), c.direct) << c.what;
        EXPECT_EQ(core->fmoOperation("read", {{"name", "n"}}).dump(), c.direct) << c.what;
        EXPECT_EQ(core->fileOperation("op", json::object()).dump(), c.direct) << c.what;
        EXPECT_EQ(core->pluginOperation("saori_request", json::object()).dump(), c.plugin)
            << c.what;
        // Each of the four calls wrote exactly one line. Reading them also clears the lines pipe
        // for the next case.
        EXPECT_EQ(written().size(), 4u) << c.what;
    }
}

TEST_F(HostExchange, UnsupportedPluginOperationsNeverReachTheParent) {
    // Any operation other than the ones it supports is refused inside the core, and the refusal
    // message includes the operation's name, even when that name is empty.
    EXPECT_EQ(core->pluginOperation("saori_other", {{"module", "m"}}).dump(),
              R"({"error":"unsupported plugin operation: saori_other","ok":false})");
    EXPECT_EQ(core->pluginOperation("", json::object()).dump(),
              R"({"error":"unsupported plugin operation: ","ok":false})");
    EXPECT_TRUE(written().empty());
}

TEST_F(HostExchange, AfterTheParentClosesItsEndEveryAnswerIsEmpty) {
    // The second answer has no line feed and is cut short. Once the end is closed it is read as a
    // last line, and since it does not parse, it yields `{}`.
    answer("{\"ok\":true}\n{\"ok\":true,\"partial\"");
    closeParentsEnd();
    EXPECT_EQ(core->executeCommand("a", false).dump(), R"({"ok":true})");
    // A last answer without its line feed still counts, and then nothing does.
    EXPECT_EQ(core->executeCommand("b", false).dump(), "{}");
    EXPECT_EQ(core->fmoOperation("read", json::object()).dump(), "{}");
    EXPECT_EQ(core->pluginOperation("saori_load", json::object()).dump(),
              R"({"error":"invalid plugin response: missing ok","ok":false})");
    // Each of the four calls still wrote its line after the parent's end was closed.
    EXPECT_EQ(written().size(), 4u);
}

TEST_F(HostExchange, ParametersThatAreNotUtf8AreRefusedBeforeAnythingIsWritten) {
    // Dumping a string that is not valid UTF-8 throws type_error, so the exception comes out
    // before any line is written.
    EXPECT_THROW(core->fmoOperation("read", {{"name", "\xFF"}}), json::type_error);
    EXPECT_THROW(core->executeCommandWithArguments("\xC3", false, ""), json::type_error);
    EXPECT_TRUE(written().empty());
}

TEST_F(HostExchange, AnswersAndCommandsShareOneReader) {
    // The parent sent an answer and the next command in one write.
    answer("{\"ok\":true}\n{\"cmd\":\"get_loaded_dics\"}\n");
    EXPECT_EQ(core->executeCommand("a", false).dump(), R"({"ok":true})");
    // The leftover command comes out of the same channel, so nothing buffered was lost.
    EXPECT_EQ(channel->readLine(), std::optional<std::string>(R"({"cmd":"get_loaded_dics"})"));
}

TEST_F(HostExchange, HostExecutionFollowsTheLastLoad) {
    vemu_test::TempDir dir("vemu_host_exchange");
    EXPECT_FALSE(core->requiresHostExecution());
    const json load{{"cmd", "load"}, {"ghost_root", dir.path()}, {"dic", json::array()}};
    json withHost = load;
    withHost["host_execute"] = true;
    // A load with host_execute turns the flag on, and a later load without it turns it off again.
    EXPECT_EQ(json::parse(core->processCommand(withHost.dump()))["ok"], true);
    EXPECT_TRUE(core->requiresHostExecution());
    EXPECT_EQ(json::parse(core->processCommand(load.dump()))["ok"], true);
    EXPECT_FALSE(core->requiresHostExecution());
    // Loading is handled inside the core and writes no host-operation line.
    EXPECT_TRUE(written().empty());
}

TEST_F(HostExchange, DictionariesAreServedInside) {
    vemu_test::TempDir dir("vemu_host_exchange");
    dir.write("extra.dic", "Extra {\n    \"x\"\n}\n");
    ASSERT_EQ(json::parse(core->processCommand(json{
                  {"cmd", "load"},
                  {"ghost_root", dir.path()},
                  {"dic", json::array()}}.dump()))["ok"],
              true);
    // dicLoad resolves the path against ghost_root from the last load. Unloading it a second time
    // fails because it is already gone.
    EXPECT_TRUE(core->dicLoad("extra.dic", ""));
    EXPECT_TRUE(core->dictionaries().hasFunction("Extra"));
    EXPECT_TRUE(core->dicUnload("extra.dic"));
    EXPECT_FALSE(core->dictionaries().hasFunction("Extra"));
    EXPECT_FALSE(core->dicUnload("extra.dic"));
    EXPECT_TRUE(written().empty());
}

TEST(HostExchangeWithoutParent, EveryOperationIsAnsweredEmpty) {
    // Built without a channel, the core has no parent: every operation gets `{}` as its answer,
    // and the plugin operation turns that into the missing-ok error.
    VemuCore core;
    EXPECT_EQ(core.executeCommand("a", true).dump(), "{}");
    EXPECT_EQ(core.fmoOperation("read", json::object()).dump(), "{}");
    EXPECT_EQ(core.pluginOperation("saori_load", json::object()).dump(),
              R"({"error":"invalid plugin response: missing ok","ok":false})");
}

}  // namespace
