// orlek_helper run to its end with the stand-in engine library: the command
// lines, the engine's calls as it recorded them, the replies and the exit
// statuses.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "helpers/support/helper_run.h"
#include "helpers/support/orlek_test_programs.h"
#include "support/plugin_test_texts.h"
#include "support/temporary_folder.h"

namespace {

using namespace tavra::testing;
using nlohmann::json;

// Every command line the helper handles gets one reply line: this one, or one with a wire, for
// success, and kRefused for any refusal.
const std::string kOk = "{\"ok\":true}\n";
const std::string kRefused = "{\"ok\":false}\n";
const std::string kUnload = "{\"cmd\":\"unload\"}\n";
// The smallest request the helper passes on: a start line and an empty line, 18 bytes in all.
const std::string kGet = "GET PLUGIN/2.0\r\n\r\n";
// What the stand-in puts before the request it echoes.
const std::string kEcho = "PLUGIN/2.0 200 OK\r\n\r\n";
// 25'165'824 bytes is 24 MiB, the most a command line may hold before its newline.
constexpr std::size_t kLineLimit = 25'165'824;

std::string requestLine(const std::string& bytes) {
    // The request bytes go as lowercase hex under "wire", the only form the helper accepts.
    return json{{"cmd", "request"}, {"wire", hex(bytes)}}.dump() + "\n";
}

std::string answered(const std::string& bytes) {
    return json{{"ok", true}, {"wire", hex(bytes)}}.dump() + "\n";
}

// A request that asks the stand-in for one kind of answer.
std::string asking(const std::string& mode) {
    return "GET PLUGIN/2.0\r\nX-Answer: " + mode + "\r\n\r\n";
}

class OrlekHelperTest : public ::testing::Test {
protected:
    std::string loadLine(const std::filesystem::path& library = programs::orlekStandIn()) const {
        // The temporary folder serves as the root, and the engine's files are read from it too.
        return json{{"cmd", "load"}, {"library", library.string()}, {"root", root()}}.dump() + "\n";
    }

    std::string root() const { return folder.path().string(); }

    HelperRun run(const std::string& input, OutputTo output = OutputTo::file) const {
        // Each run starts a new helper, feeds it all of input and waits for its end; OutputTo
        // chooses what its standard output is.
        return runToEnd(programs::orlekHelper(), input, folder.path(), output);
    }

    std::string engineFile(const std::string& name) const {
        // A file the engine has not written reads as empty.
        std::ifstream in(folder.path() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void setEngineMode(const std::string& mode) const {
        std::ofstream(folder.path() / "engine.mode") << mode;
    }

    // The folder lives as long as the test, so the call log is removed to keep one case from
    // seeing another's calls.
    void forgetEngineCalls() const { std::filesystem::remove(folder.path() / "engine.log"); }

    TemporaryFolder folder;
};

TEST_F(OrlekHelperTest, LoadHandsTheEngineItsRootWithASlashAndUnloadEndsTheHelper) {
    // The request after the unload gets no reply, so the unload ended the helper. The engine's
    // load record gives the root's length with the slash added, then the root and the slash.
    const HelperRun result = run(loadLine() + kUnload + requestLine(kGet));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, kOk + kOk);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(engineFile("engine.log"),
              "loadu " + std::to_string(root().size() + 1) + " " + root() + "/\nunload\n");
}

TEST_F(OrlekHelperTest, AFailedLoadLeavesNoEngineAndMayBeRepeated) {
    std::ofstream(folder.path() / "not_a_library.so") << "text";
    const struct {
        const char* name;
        std::string line;
        const char* mode;
    } cases[] = {
        {"missing library", loadLine(folder.path() / "missing.so"), ""},
        {"not a library", loadLine(folder.path() / "not_a_library.so"), ""},
        {"no unload entry point", loadLine(programs::orlekNoUnload()), ""},
        {"engine refuses", loadLine(), "load-fails"},
        {"no library key", json{{"cmd", "load"}, {"root", root()}}.dump() + "\n", ""},
        {"no root key",
         json{{"cmd", "load"}, {"library", programs::orlekStandIn().string()}}.dump() + "\n", ""},
        {"library not text", json{{"cmd", "load"}, {"library", 7}, {"root", root()}}.dump() + "\n",
         ""},
        {"NUL in the root",
         json{{"cmd", "load"},
              {"library", programs::orlekStandIn().string()},
              {"root", root() + std::string(1, '\0') + "x"}}
                 .dump() +
             "\n",
         ""},
        {"NUL in the library path",
         json{{"cmd", "load"},
              {"library", programs::orlekStandIn().string() + std::string(1, '\0') + "x"},
              {"root", root()}}
                 .dump() +
             "\n",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setEngineMode(c.mode);
        forgetEngineCalls();
        // The request after the failed load is refused as there is no engine, and the unload still
        // answers ok.
        const HelperRun result = run(c.line + requestLine(kGet) + kUnload);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.output, kRefused + kRefused + kOk);
        // Only an engine that refuses was called at all.
        EXPECT_EQ(engineFile("engine.log").empty(), *c.mode == '\0');
    }
    setEngineMode("");
    forgetEngineCalls();
    // A missing library is refused, the next load succeeds, and a load over a loaded engine is
    // refused; "request 18" is the 18-byte kGet.
    const HelperRun result = run(loadLine(folder.path() / "missing.so") + loadLine() + loadLine() +
                                 requestLine(kGet) + kUnload);
    EXPECT_EQ(result.output, kRefused + kOk + kRefused + answered(kEcho + kGet) + kOk);
    // The second successful-looking load never reached the engine.
    EXPECT_EQ(engineFile("engine.log"), "loadu " + std::to_string(root().size() + 1) + " " +
                                            root() + "/\nrequest 18\nunload\n");
}

TEST_F(OrlekHelperTest, RequestBytesAndAnswersTravelUnchangedAsLowercaseHex) {
    std::string request = "GET PLUGIN/2.0\r\nID: bytes\r\n\r\n";
    // All 256 byte values after the head check that the wire carries every byte and that
    // request.bin holds exactly what the engine got.
    for (int value = 0; value < 256; ++value)
        request.push_back(static_cast<char>(value));
    const HelperRun result = run(loadLine() + requestLine(request) + kUnload);
    EXPECT_EQ(result.output, kOk + answered(kEcho + request) + kOk);
    EXPECT_EQ(engineFile("request.bin"), request);
}

TEST_F(OrlekHelperTest, TheStartLineIsCheckedAndTheEngineAlwaysSeesPlugin20) {
    const struct {
        std::string request;
        std::optional<std::string> engineSees;
    } cases[] = {
        {"NOTIFY PLUGIN/2.0M\r\nX: PLUGIN/2.0M\r\n\r\n",
         "NOTIFY PLUGIN/2.0\r\nX: PLUGIN/2.0M\r\n\r\n"},
        {"GET PLUGIN/2.0M\r\n\r\n", "GET PLUGIN/2.0\r\n\r\n"},
        {"NOTIFY PLUGIN/2.0\r\nA: b\r\n\r\n", "NOTIFY PLUGIN/2.0\r\nA: b\r\n\r\n"},
        {"GET PLUGIN/2.0", "GET PLUGIN/2.0"},
        {"GET PLUGIN/2.0M", std::nullopt},
        {"GET PLUGIN/2.1\r\n\r\n", std::nullopt},
        {"get PLUGIN/2.0\r\n\r\n", std::nullopt},
        {"GET PLUGIN/2.0 \r\n\r\n", std::nullopt},
        {"GET PLUGIN/2.0\n\n", std::nullopt},
        {"", std::nullopt},
    };
    // By these cases the start line must be an uppercase method, one space and PLUGIN/2.0 or
    // PLUGIN/2.0M, then CR LF, or the end of the request for PLUGIN/2.0 alone; an M there is
    // dropped, while the same text in a header is left as it is.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        forgetEngineCalls();
        // request.bin is removed so a refused request, which never reaches the engine, cannot be
        // hidden by the file of an earlier case.
        std::filesystem::remove(folder.path() / "request.bin");
        const HelperRun result = run(loadLine() + requestLine(c.request) + kUnload);
        if (c.engineSees) {
            EXPECT_EQ(result.output, kOk + answered(kEcho + *c.engineSees) + kOk);
            EXPECT_EQ(engineFile("request.bin"), *c.engineSees);
        } else {
            EXPECT_EQ(result.output, kOk + kRefused + kOk);
            EXPECT_FALSE(std::filesystem::exists(folder.path() / "request.bin"));
        }
    }
}

TEST_F(OrlekHelperTest, AWireThatIsNotLowercaseHexOfAtMost16MiBNeverReachesTheEngine) {
    std::string capitals = hex(kGet);
    for (char& c : capitals)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string overlong = hex(kGet);
    // Two digits past the 16'777'216-digit limit, and even in length, so only the size is wrong.
    overlong.resize(16'777'218, '0');
    const std::string lines[] = {
        json{{"cmd", "request"}, {"wire", hex(kGet).substr(1)}}.dump(),
        json{{"cmd", "request"}, {"wire", capitals}}.dump(),
        json{{"cmd", "request"}, {"wire", hex(kGet) + "0g"}}.dump(),
        json{{"cmd", "request"}, {"wire", overlong}}.dump(),
        json{{"cmd", "request"}, {"wire", 12}}.dump(),
        json{{"cmd", "request"}}.dump(),
    };
    std::string input = loadLine();
    std::string expected = kOk;
    for (const std::string& line : lines) {
        input += line + "\n";
        expected += kRefused;
    }
    const HelperRun result = run(input + kUnload);
    EXPECT_EQ(result.output, expected + kOk);
    EXPECT_EQ(engineFile("engine.log").find("request"), std::string::npos);
}

TEST_F(OrlekHelperTest, ARequestOfTheLargestWireReachesTheEngine) {
    std::string request = asking("size=64");
    request.resize(8'388'608, 'r');
    const HelperRun result = run(loadLine() + requestLine(request) + kUnload);
    std::string answer = kEcho;
    answer.resize(64, 'x');
    EXPECT_EQ(result.output, kOk + answered(answer) + kOk);
    EXPECT_NE(engineFile("engine.log").find("request 8388608\n"), std::string::npos);
}

TEST_F(OrlekHelperTest, OnlyAnswersThatBeginAsAPluginResponseOfAtMost8MiBAreRelayed) {
    std::string largest = kEcho;
    largest.resize(8'388'608, 'x');
    const struct {
        const char* mode;
        std::string reply;
    } cases[] = {
        {"null", kRefused},
        {"empty", kRefused},
        {"bad-start", kRefused},
        {"size=11", answered("PLUGIN/2.0 ")},
        {"size=10", kRefused},
        {"size=8388608", answered(largest)},
        {"size=8388609", kRefused},
        {"m-answer", answered("PLUGIN/2.0M 200 OK\r\n\r\n" + asking("m-answer"))},
        {"throw", kRefused},
        {"plain", answered(kEcho + asking("plain"))},
    };
    // Relayed are an answer of exactly "PLUGIN/2.0 " (11 bytes), one of 8'388'608 bytes, and one
    // beginning "PLUGIN/2.0M", which passes unchanged; ten bytes, one byte over 8 MiB, a bad
    // start, a null, an empty answer or a throw are refused. All requests go to one helper, so
    // each refusal leaves it running.
    std::string input = loadLine();
    std::string expected = kOk;
    for (const auto& c : cases) {
        input += requestLine(asking(c.mode));
        expected += c.reply;
    }
    const HelperRun result = run(input + kUnload);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, expected + kOk);
}

TEST_F(OrlekHelperTest, WhatTheEnginePrintsOnStandardOutputGoesToStandardError) {
    // The engine's chatter does not mix with the reply lines, and the request after it is still
    // answered.
    const HelperRun result =
        run(loadLine() + requestLine(asking("stdout")) + requestLine(kGet) + kUnload);
    EXPECT_EQ(result.output,
              kOk + answered(kEcho + asking("stdout")) + answered(kEcho + kGet) + kOk);
    EXPECT_EQ(result.errors, "engine chatter on standard output\nmore chatter\n");
}

TEST_F(OrlekHelperTest, UnloadAnswersWhatTheEngineSaidAndEndsTheHelper) {
    const struct {
        const char* name;
        const char* mode;
        std::string input;
        std::string output;
    } cases[] = {
        {"without a load", "", kUnload + loadLine(), kOk},
        {"engine refuses", "unload-fails", loadLine() + kUnload + requestLine(kGet),
         kOk + kRefused},
        {"no newline at the end", "", loadLine() + "{\"cmd\":\"unload\"}", kOk + kOk},
        {"engine throws: it stays loaded", "unload-throws",
         loadLine() + kUnload + requestLine(kGet), kOk + kRefused + answered(kEcho + kGet)},
    };
    // An unload without an engine, or one the engine refuses, still ends the helper, so nothing
    // after it is answered; a throw in unload is refused but leaves the engine loaded and the
    // helper running.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setEngineMode(c.mode);
        const HelperRun result = run(c.input);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.output, c.output);
    }
}

TEST_F(OrlekHelperTest, LinesThatAreNoKnownCommandAreRefusedAndAnEmptyLineEndsTheHelper) {
    const struct {
        const char* name;
        std::string input;
        std::string output;
    } cases[] = {
        {"empty line", "\n{}\n", ""},
        {"no input", "", ""},
        {"carriage return alone", "\r\n", kRefused},
        {"command ends with CR LF", "{\"cmd\":\"unload\"}\r\n", kOk},
        {"unknown command", "{\"cmd\":\"Unload\"}\n{\"cmd\":\"stop\"}\n", kRefused + kRefused},
        {"no command", "{}\n", kRefused},
        {"command not text", "{\"cmd\":1}\n", kRefused},
        {"not an object", "[\"unload\"]\n\"unload\"\n", kRefused + kRefused},
        {"malformed", "{\"cmd\":\n{\"cmd\":\"load\"}}\n", kRefused + kRefused},
        {"comment", "{\"cmd\":\"unload\"} // bye\n", kRefused},
        {"trailing text", "{\"cmd\":\"unload\"} x\n", kRefused},
        {"input ends inside a line", "{\"cmd\":\"x\"}", kRefused},
        {"request before a load", requestLine(kGet), kRefused},
    };
    // Only a line with nothing in it ends the helper; "\r\n" is a line holding a carriage return
    // and is refused, while a trailing CR after a command is allowed. Command names match case for
    // case, and a line must be one JSON object and nothing more.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HelperRun result = run(c.input);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.output, c.output);
    }
}

// A part nested a million deep is read over without being built: a command
// it sits in is carried out, and a line that is nothing but such nesting is
// refused like any other line that is no object.
TEST_F(OrlekHelperTest, DeepNestingInACommandLineIsReadOverWithoutBeingBuilt) {
    const std::string deep = std::string(1'000'000, '[') + std::string(1'000'000, ']');
    // The first line is an array and the second names the unknown "stop", so both are refused; the
    // third finds "cmd" only after the nesting and unloads.
    const HelperRun result = run(deep + "\n{\"cmd\":\"stop\",\"x\":" + deep + "}\n{\"x\":" + deep +
                                 ",\"cmd\":\"unload\"}\n");
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, kRefused + kRefused + kOk);
}

TEST_F(OrlekHelperTest, ALineMayHold24MiBBeforeItsNewline) {
    const std::string head = "{\"cmd\":\"pad\",\"x\":\"";
    std::string line = head;
    // The line is a well-formed command with the unknown name "pad", exactly kLineLimit bytes
    // before its newline, so it is refused without ending the helper.
    line.resize(kLineLimit - 2, 'a');
    line += "\"}";
    const HelperRun longest = run(line + "\n" + kUnload);
    EXPECT_EQ(longest.exitStatus, 0);
    EXPECT_EQ(longest.output, kRefused + kOk);

    // One more byte puts it over the limit: the helper ends with status 2 before replying, and the
    // unload is never read.
    line.insert(head.size(), "a");
    const HelperRun overlong = run(line + "\n" + kUnload);
    EXPECT_EQ(overlong.exitStatus, 2);
    EXPECT_EQ(overlong.output, "");
}

TEST_F(OrlekHelperTest, ReplyChannelFailuresEndTheHelperWithTheirStatuses) {
    // A standard output whose reading end is closed ends the helper with 3, the nothing setting
    // with 1.
    EXPECT_EQ(run("{}\n", OutputTo::closedPipe).exitStatus, 3);
    EXPECT_EQ(run("{}\n", OutputTo::nothing).exitStatus, 1);
}

}  // namespace
