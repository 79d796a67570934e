// One PLUGIN request of 1 KiB to 8 MiB through TavraOrlekPlugin: turned into
// a hexadecimal wire by the plug-in, read as one command line and decoded by
// orlek_helper, handed to the stand-in engine library, which records it in a
// file and answers with 64 bytes. The helper reads its command lines through
// a buffer, so the time grows with the size at the pace of copying and hex
// conversion, not of one system call per byte.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "orlek_bundle.h"

namespace {

using tavra::testing::OrlekBundle;
using tavra::testing::OrlekPlugin;

void orlekRequest(benchmark::State& state) {
    const OrlekBundle bundle;
    OrlekPlugin plugin(bundle);
    if (!plugin.load()) {
        state.SkipWithError("the plug-in did not load");
        return;
    }
    std::string request = tavra::testing::asking("size=64");
    request.resize(static_cast<std::size_t>(state.range(0)), 'r');
    for (auto _ : state) {
        std::optional<std::string> response = plugin.request(request);
        if (!response) {
            state.SkipWithError("no response");
            break;
        }
        benchmark::DoNotOptimize(response);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(orlekRequest)->Arg(1 << 10)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
