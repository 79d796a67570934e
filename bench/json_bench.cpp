// Speed of PARSEJSON over documents of many small containers (an array of
// 16,384 to 1,048,576 empty objects, and of objects with one member), with
// the complexity, which should come out linear in the number of objects.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "builtin_calls.h"

namespace {

std::string arrayOf(int64_t count, const std::string& element) {
    std::string text = "[";
    for (int64_t i = 0; i < count; ++i) {
        if (i > 0) text += ',';
        text += element;
    }
    return text + "]";
}

void parseArray(benchmark::State& state, const std::string& element) {
    timeBuiltinCalls(state, "PARSEJSON", {Value(arrayOf(state.range(0), element))});
}

void BM_ParseEmptyObjects(benchmark::State& state) {
    parseArray(state, "{}");
}

void BM_ParseOneMemberObjects(benchmark::State& state) {
    parseArray(state, R"({"id":1})");
}

}  // namespace

BENCHMARK(BM_ParseEmptyObjects)
    ->RangeMultiplier(4)
    ->Range(16 << 10, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ParseOneMemberObjects)
    ->RangeMultiplier(4)
    ->Range(16 << 10, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

BENCHMARK_MAIN();
