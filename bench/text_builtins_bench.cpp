// Speed of the text and array built-ins on growing inputs: STRFORM with a
// growing number of conversions, SPLIT of texts up to 1 MB, ASORT of up to
// 100,000 elements and ARRAYDEDUP. Each reports its complexity, which should
// come out linear (formatting, splitting) or n log n (sorting, removing
// repeats).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "builtin_calls.h"
#include "quiet_stderr.h"

namespace {

std::string randomWord(std::mt19937& make) {
    std::string word;
    const size_t length = 3 + make() % 10;
    for (size_t i = 0; i < length; ++i)
        word.push_back(static_cast<char>('A' + make() % 58));
    return word;
}

void BM_StringFormat(benchmark::State& state) {
    const int64_t conversions = state.range(0);
    std::vector<Value> args{Value(std::string())};
    std::string format;
    for (int64_t i = 0; i < conversions; ++i) {
        switch (i % 3) {
            case 0:
                format += "%5d|";
                args.emplace_back(i);
                break;
            case 1:
                format += "%-8s|";
                args.emplace_back("w" + std::to_string(i));
                break;
            default:
                format += "%.3f|";
                args.emplace_back(static_cast<double>(i) / 7.0);
                break;
        }
    }
    args[0] = Value(format);
    timeBuiltinCalls(state, "STRFORM", args);
}

// SPLIT writes a trace line holding the whole text on some calls; the cost
// is kept, the text goes nowhere.
void BM_SplitText(benchmark::State& state) {
    std::string text;
    std::mt19937 make(1);
    while (static_cast<int64_t>(text.size()) < state.range(0))
        text += randomWord(make) + ",";
    const std::vector<Value> args{Value(text), Value(",")};
    QuietStderr quiet;
    timeBuiltinCalls(state, "SPLIT", args);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

Value::Array randomWords(int64_t count) {
    std::mt19937 make(2);
    Value::Array words;
    for (int64_t i = 0; i < count; ++i)
        words.emplace_back(randomWord(make));
    return words;
}

void sortWith(benchmark::State& state, const char* options) {
    timeBuiltinCalls(state, "ASORT", {Value(randomWords(state.range(0))), Value(options)});
}

void BM_SortTexts(benchmark::State& state) {
    sortWith(state, "string,ascending");
}

void BM_SortByLengthDescending(benchmark::State& state) {
    sortWith(state, "len,des,index");
}

// Half of the elements repeat an earlier one, as numbers and as texts.
void BM_DedupArray(benchmark::State& state) {
    std::mt19937 make(3);
    const int64_t n = state.range(0);
    Value::Array items;
    for (int64_t i = 0; i < n; ++i) {
        const int64_t k = static_cast<int64_t>(make() % static_cast<uint64_t>(n / 2 + 1));
        items.emplace_back(i % 2 == 0 ? Value(k) : Value(std::to_string(k)));
    }
    timeBuiltinCalls(state, "ARRAYDEDUP", {Value(std::move(items))});
}

}  // namespace

BENCHMARK(BM_StringFormat)->RangeMultiplier(4)->Range(64, 16384)->Complexity(benchmark::oN);
BENCHMARK(BM_SplitText)->RangeMultiplier(4)->Range(16 << 10, 1 << 20)->Complexity(benchmark::oN);
BENCHMARK(BM_SortTexts)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_SortByLengthDescending)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity(benchmark::oNLogN);
BENCHMARK(BM_DedupArray)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oNLogN);

BENCHMARK_MAIN();
