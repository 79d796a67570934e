// The round trip of one trivial PLUGIN request to the real engine, vemu_core:
// through TavraVemuPlugin (the bundle's library dlopen'ed and called like the
// host calls it, the engine in its child process), and sent straight to
// vemu_core over pipes by a parent that writes the command line and parses
// the reply line. The difference is what the plug-in adds to each request.
// Each round trip wakes the other process twice, so unpinned the times mostly
// measure how fast an idle CPU wakes up; pinned to one CPU (taskset -c 2
// adapter_bench) they show the work itself.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "base/line_buffer.h"
#include "common/engine_child.h"
#include "support/plugin_library.h"
#include "support/plugin_messages.h"
#include "support/temporary_bundle.h"
#include "support/test_programs.h"

namespace {

using tavra::testing::PluginLibrary;
using tavra::testing::TemporaryBundle;

// A dictionary whose request function answers every request with 204. The
// string literal holds raw CR LF bytes.
constexpr std::string_view kDictionary =
    "request {\n"
    "    \"PLUGIN/2.0 204 No Content\r\nCharset: UTF-8\r\n\r\n\"\n"
    "}\n";

const std::string kRequest =
    tavra::testing::pluginMessage("GET", {{"Charset", "UTF-8"}, {"ID", "OnBench"}});

// A bundle of the built plug-in with the real engine and the dictionary.
class EngineBundle {
public:
    EngineBundle() { bundle_.writeResource("ghost/main.dic", kDictionary); }
    const TemporaryBundle& bundle() const { return bundle_; }

private:
    TemporaryBundle bundle_{tavra::testing::programs::vemuPlugin(),
                            tavra::testing::programs::vemuCore()};
};

void waitFor(int fd, short events) {
    pollfd entry{fd, events, 0};
    while (poll(&entry, 1, -1) < 0 && errno == EINTR) {
    }
}

void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written > 0) {
            text.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
            throw std::runtime_error("write failed");
        } else {
            waitFor(fd, POLLOUT);
        }
    }
}

// The next line from `fd`, with what follows it kept in `lines`.
std::string readLine(int fd, tavra::base::LineBuffer& lines) {
    for (;;) {
        if (std::optional<std::string> line = lines.takeLine()) return std::move(*line);
        char buffer[4096];
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count > 0) {
            lines.append(std::string_view(buffer, static_cast<std::size_t>(count)));
        } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
            throw std::runtime_error("engine gone");
        } else {
            waitFor(fd, POLLIN);
        }
    }
}

void BM_RequestThroughPlugin(benchmark::State& state) {
    EngineBundle engine;
    PluginLibrary plugin(engine.bundle().library());
    if (plugin.load(engine.bundle().folder()) != 1) {
        state.SkipWithError("the plug-in did not load");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(plugin.request(kRequest));
    }
    plugin.unload();
}
BENCHMARK(BM_RequestThroughPlugin)->Unit(benchmark::kMicrosecond);

void BM_RequestStraightToEngine(benchmark::State& state) {
    EngineBundle engine;
    tavra::plugins::EngineChild child = tavra::plugins::EngineChild::start(
        tavra::testing::programs::vemuCore(), engine.bundle().ghost(), "spawn failed");
    tavra::base::LineBuffer pending;
    const nlohmann::json load = {{"cmd", "load"},
                                 {"ghost_root", engine.bundle().ghost().string()},
                                 {"dic_entries", {{{"path", "main.dic"}, {"encoding", "UTF-8"}}}}};
    writeAll(child.input(), load.dump() + "\n");
    if (!nlohmann::json::parse(readLine(child.output(), pending)).value("ok", false)) {
        state.SkipWithError("the engine did not load");
        return;
    }
    for (auto _ : state) {
        writeAll(child.input(),
                 nlohmann::json{{"cmd", "plugin_request"}, {"wire", kRequest}}.dump() + "\n");
        benchmark::DoNotOptimize(nlohmann::json::parse(readLine(child.output(), pending)));
    }
}
BENCHMARK(BM_RequestStraightToEngine)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
