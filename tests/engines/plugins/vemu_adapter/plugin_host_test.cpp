// TavraVemuPlugin in a host program of its own: what the host process sees on
// its standard error and that it survives an engine that went away.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "support/vemu_plugin_fixture.h"

namespace {

using namespace tavra::testing;
using nlohmann::json;

// exitStatus is -1 when the host did not exit normally, for example when a signal ended it.
struct HostRun {
    int exitStatus;
    std::string output;
    std::string errors;
};

std::string readText(const std::filesystem::path& file) {
    // Reads the whole file as raw bytes. A file that cannot be opened gives "".
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PluginHostTest : public ::testing::Test {
protected:
    HostRun runHost(const std::string& steps) {
        const std::filesystem::path out = folder.path() / "out.txt";
        const std::filesystem::path err = folder.path() / "err.txt";
        // Paths are single-quoted, while `steps` is left unquoted so the shell splits it into one
        // argument per step. Standard output and error go to files that each run overwrites.
        const std::string command = "'" + programs::pluginHost().string() + "' '" +
                                    bundle.library().string() + "' '" + bundle.folder().string() +
                                    "' " + steps + " > '" + out.string() + "' 2> '" + err.string() +
                                    "'";
        const int status = std::system(command.c_str());
        // std::system returns a wait status, which WIFEXITED and WEXITSTATUS decode into the
        // host's own exit code.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(out), readText(err)};
    }

    std::string requestFile(const std::string& name, const std::string& text) {
        // The request text goes into a file, and the host is given "request=<path>" as one step.
        const std::filesystem::path file = folder.path() / name;
        std::ofstream(file, std::ios::binary) << text;
        return "request=" + file.string();
    }

    TemporaryFolder folder;
    TemporaryBundle bundle{programs::vemuPlugin(), programs::standInEngine()};
};

TEST_F(PluginHostTest, LoadProblemsAreReportedOnTheHostsStandardError) {
    const struct {
        const char* name;
        std::function<void(json&)> change;
        const char* line;
    } cases[] = {
        {"accepted", [](json&) {}, ""},
        {"missing dictionary",
         [](json& s) {
             s["load"]["dic_entries"].push_back({{"path", "missing.dic"}});
         },
         "[TavraVemuPlugin] load rejected: status=200 unavailable=0\n"},
        {"refused host operation",
         [](json& s) {
             s["load"]["stand_in"]["host_ops"] = {
                 {{"host_op", "execute"},
                  {"params", {{"command", "other.exe"}, {"arguments", ""}, {"wait", false}}}}};
         },
         "[TavraVemuPlugin] load rejected: status=200 unavailable=1\n"},
        {"unknown command", [](json& s) { s["load"].erase("cmd"); },
         "[TavraVemuPlugin] load rejected: status=400 unavailable=0\n"},
        {"refusal without status",
         [](json& s) {
             s["load"]["stand_in"]["reply"] = {{"ok", false}};
         },
         "[TavraVemuPlugin] load rejected: status=0 unavailable=0\n"},
        {"ghost escapes", [](json& s) { s["load"]["ghost_root"] = "../x"; },
         "[TavraVemuPlugin] load failed: package path escapes resources\n"},
        {"ghost absolute", [](json& s) { s["load"]["ghost_root"] = "/x"; },
         "[TavraVemuPlugin] load failed: absolute package path\n"},
        {"dictionary escapes",
         [](json& s) {
             s["load"]["dic_entries"] = {{{"path", "../../x.dic"}}};
         },
         "[TavraVemuPlugin] load failed: package path escapes resources\n"},
        {"engine missing", [](json& s) { s["helper"] = "nothing-here"; },
         "[TavraVemuPlugin] load failed: spawn helper failed\n"},
        {"engine exits", [](json& s) { s["load"]["stand_in"]["exit"] = true; },
         "[TavraVemuPlugin] load failed: helper exited\n"},
    };
    // Every case rewrites adapter.json and runs a fresh host process, so nothing carries over
    // between cases. Only "accepted" expects an empty standard error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json settings = TemporaryBundle::defaultSettings();
        c.change(settings);
        bundle.writeSettings(settings);
        const HostRun run = runHost("load unload");
        EXPECT_EQ(run.exitStatus, 0);
        // Any expected error line means the load returned 0. The unload step runs and prints
        // either way.
        EXPECT_EQ(run.output, std::string("load ") + (*c.line == '\0' ? "1" : "0") + "\nunload\n");
        EXPECT_EQ(run.errors, c.line);
    }
}

// Writing to the pipe of an engine that exited raises no SIGPIPE in the host.
TEST_F(PluginHostTest, TheHostSurvivesAnEngineThatExitedAfterItsReply) {
    const std::string exiting =
        requestFile("exit.txt", pluginMessage("GET", {{"X-Exit-After-Reply", "1"}}));
    const std::string plain = requestFile("plain.txt", pluginMessage("GET", {{"ID", "x"}}));
    // The first request asks the engine to exit after replying, and await-exit waits for the pid
    // in engine.pids to end. The first plain request then finds the engine gone (502), and the
    // second finds nothing loaded (503).
    const HostRun run =
        runHost("load " + exiting + " await-exit=" + (bundle.ghost() / "engine.pids").string() +
                " " + plain + " " + plain + " unload");
    // Exit code 0 and an empty standard error show the host came through all steps without a
    // signal.
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.output,
              "load 1\nrequest PLUGIN/2.0 200 OK\nrequest PLUGIN/2.0 502 Helper Failure\n"
              "request PLUGIN/2.0 503 Not Loaded\nunload\n");
    EXPECT_EQ(run.errors, "");
}

}  // namespace
