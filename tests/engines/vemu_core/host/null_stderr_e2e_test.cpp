// An engine whose standard error is the null device makes no diagnostic
// lines, and nothing else changes: the same request gives the same reply and
// leaves the shared random engine at the same place as with standard error
// on a pipe, where the lines are written.
#include <gtest/gtest.h>

#include <string>

#include "support/engine_session.h"

namespace {

using vemu_test::EngineSession;

// Every draw that a line's text makes: an array result of a call near the
// top (its quoted text form), an array assigned to a SHIORI3FW variable, an
// array given to LOGGING. Sections draw too. The RAND figures at the end
// show where the engine stands after them.
constexpr std::string_view kDic =
    "Pick {\n"
    "    (\"a\", \"b\", \"c\", \"d\")\n"
    "}\n"
    "Deep {\n"
    "    Pick()\n"
    "}\n"
    "Sections {\n"
    "    \"p\"\n"
    "    \"q\"\n"
    "    --\n"
    "    Deep()\n"
    "}\n"
    "Draws {\n"
    "    SRAND(TOINT(_argv[0]))\n"
    "    _picked = Pick()\n"
    "    _deep = Deep()\n"
    "    _sections = Sections()\n"
    "    SHIORI3FWlist = (\"x\", \"y\", \"z\")\n"
    "    LOGGING((\"l\", \"m\", \"n\"), \"tail\")\n"
    "    _times = 0\n"
    "    while _times < 50 {\n"
    "        _deep = Deep()\n"
    "        _times += 1\n"
    "    }\n"
    "    \"%(_sections) \" + RAND(1000000) + \",\" + RAND(1000000) + \",\" + RAND(1000000)\n"
    "}\n"
    "Outer {\n"
    "    Draws(_argv[0])\n"
    "}\n";

std::string run(EngineSession::Stderr to, std::string* log) {
    EngineSession s(to);
    const std::string dic = s.writeGhostFile("main.dic", kDic);
    EXPECT_EQ(s.send(s.loadCommand({{"main.dic", ""}})), EngineSession::loadedReply({dic}));
    std::string replies;
    for (const char* id : {"Draws", "Outer"}) {
        for (const char* seed : {"7", "12345"})
            replies += s.send(EngineSession::requestCommand(id, {seed})) + "\n";
    }
    *log = s.stderrText();
    return replies;
}

TEST(NullStderrE2E, SameRepliesAndRandomSequenceAsWithLinesWritten) {
    std::string piped;
    const std::string onPipe = run(EngineSession::Stderr::Pipe, &piped);
    std::string none;
    const std::string onNull = run(EngineSession::Stderr::NullDevice, &none);
    EXPECT_EQ(onNull, onPipe);
    // The lines whose making draws were written on the pipe.
    EXPECT_NE(piped.find("[VM::execute] Function execution complete: Pick (took "),
              std::string::npos);
    EXPECT_NE(piped.find("[VM::assign] SHIORI3FWlist = \""), std::string::npos);
    EXPECT_NE(piped.find("[VEMU][LOGGING] "), std::string::npos);
    // Seeds differ, so the figures do: the comparison above is not of constants.
    EXPECT_NE(onPipe.substr(0, onPipe.find('\n')),
              onPipe.substr(onPipe.find('\n') + 1, onPipe.find('\n')));
}

}  // namespace
