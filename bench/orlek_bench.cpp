// PLUGIN requests through TavraOrlekPlugin, orlek_helper and the stand-in
// engine library: a request of 1 KiB to 8 MiB answered with 64 bytes, and a
// small request answered with 1 KiB to 8 MiB. Both ways the bytes travel as a
// hexadecimal wire inside one JSON line, so an answer should cost about what
// a request of the same size costs: the reply line is read in 4 KiB pieces
// and each piece is searched once for its newline.
//
// orlekOversizeReply: the exchange with a child whose reply line outgrows the
// adapter's read buffer (24 MiB). It is refused as soon as the buffer passes
// the limit, at the pace of the pipe, not of searching the buffer again
// after every read.
#include <benchmark/benchmark.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/engine_child.h"
#include "common/line_exchange.h"
#include "orlek_adapter/orlek_limits.h"
#include "orlek_bundle.h"
#include "support/plugin_messages.h"
#include "support/temporary_folder.h"
#include "support/test_programs.h"

namespace {

using tavra::testing::OrlekBundle;
using tavra::testing::OrlekPlugin;

void runRequests(benchmark::State& state, const std::string& request, std::size_t bytes) {
    const OrlekBundle bundle;
    OrlekPlugin plugin(bundle);
    if (!plugin.load()) {
        state.SkipWithError("the plug-in did not load");
        return;
    }
    for (auto _ : state) {
        std::optional<std::string> response = plugin.request(request);
        if (!response) {
            state.SkipWithError("no response");
            break;
        }
        benchmark::DoNotOptimize(response);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void orlekRequest(benchmark::State& state) {
    std::string request = tavra::testing::asking("size=64");
    request.resize(static_cast<std::size_t>(state.range(0)), 'r');
    runRequests(state, request, request.size());
}

void orlekAnswer(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    runRequests(state, tavra::testing::asking("size=" + std::to_string(size)), size);
}

void orlekOversizeReply(benchmark::State& state) {
    using namespace tavra;
    constexpr std::size_t kOversize = orlek_adapter::kLineLimit + 2;
    const std::string line =
        nlohmann::json{{"cmd", "plugin_request"},
                       {"wire", testing::pluginMessage(
                                    "GET", {{"X-Reply-Size", std::to_string(kOversize)}})}}
            .dump() +
        "\n";
    const testing::TemporaryFolder folder;
    for (auto _ : state) {
        plugins::EngineChild child = plugins::EngineChild::start(
            testing::programs::standInEngine(), folder.path(), "spawn failed");
        plugins::LineExchange exchange(orlek_adapter::kExchangeProfile);
        try {
            exchange.transact(child, line, plugins::Deadline::after(std::chrono::seconds(60)),
                              nullptr);
            state.SkipWithError("the oversize reply was taken");
            break;
        } catch (const std::runtime_error& error) {
            if (std::string(error.what()) != "oversize response") {
                state.SkipWithError(error.what());
                break;
            }
        }
    }
}

}  // namespace

BENCHMARK(orlekRequest)->Arg(1 << 10)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(orlekAnswer)->Arg(1 << 10)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(orlekOversizeReply)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
