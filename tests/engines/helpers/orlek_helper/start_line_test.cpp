// The start-line check of orlek_helper and the text the engine receives.

#include "orlek_helper/start_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace {

using tavra::orlek_helper::engineRequest;

// Returns what engineRequest hands the engine, or nullopt when it throws a runtime_error, whose
// message must then be exactly "protocol".
std::optional<std::string> forEngine(const std::string& request) {
    try {
        return engineRequest(request);
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "protocol");
        return std::nullopt;
    }
}

// Only "GET PLUGIN/2.0" and "NOTIFY PLUGIN/2.0" pass, each optionally with an M just before the
// first CRLF; only that M is dropped, and the rest passes as it came, even without a CRLF or a
// blank line.
TEST(StartLine, TheFourStartLinesPassAndTheMFormsLoseTheirM) {
    const struct {
        std::string request;
        std::string engineSees;
    } cases[] = {
        {"GET PLUGIN/2.0\r\n\r\n", "GET PLUGIN/2.0\r\n\r\n"},
        {"NOTIFY PLUGIN/2.0\r\nA: b\r\n\r\n", "NOTIFY PLUGIN/2.0\r\nA: b\r\n\r\n"},
        {"GET PLUGIN/2.0M\r\nA: M\r\n\r\nM", "GET PLUGIN/2.0\r\nA: M\r\n\r\nM"},
        {"NOTIFY PLUGIN/2.0M\r\n", "NOTIFY PLUGIN/2.0\r\n"},
        {"GET PLUGIN/2.0", "GET PLUGIN/2.0"},
        {"NOTIFY PLUGIN/2.0\r\nno blank line", "NOTIFY PLUGIN/2.0\r\nno blank line"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(forEngine(c.request), c.engineSees);
    }
}

// An M form without its CRLF is refused, as are another case, spacing, version, method or protocol
// name, a bare LF, a CR without LF and a NUL.
TEST(StartLine, EverythingElseIsAProtocolError) {
    const std::string refused[] = {
        "",
        "GET PLUGIN/2.0M",
        "NOTIFY PLUGIN/2.0M",
        "GET PLUGIN/2.1\r\n",
        "GET PLUGIN/2.0MM\r\n",
        "get PLUGIN/2.0\r\n",
        "GET plugin/2.0\r\n",
        "GET PLUGIN/2.0 \r\n",
        " GET PLUGIN/2.0\r\n",
        "GET  PLUGIN/2.0\r\n",
        "POST PLUGIN/2.0\r\n",
        "GET SHIORI/3.0\r\n",
        "GET PLUGIN/2.0\n\n",
        "GET PLUGIN/2.0\rX\n",
        std::string("GET PLUGIN/2.0\0\r\n", 17),
    };
    for (const std::string& request : refused) {
        SCOPED_TRACE(request);
        EXPECT_EQ(forEngine(request), std::nullopt);
    }
}

}  // namespace
