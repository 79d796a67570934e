// Speed of RE_REPLACE and RE_SPLIT over large texts (16 KiB to 4 MiB of
// mixed ASCII and Japanese words, numbers and sentence ends), with their
// complexity, which should come out linear: the pattern is compiled once per
// call and every match is found from where the previous one ended.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "builtin_calls.h"

namespace {

// Words of ASCII letters, hiragana or digits, separated by spaces, commas
// and sentence ends (ASCII and the ideographic full stop).
std::string largeText(int64_t bytes) {
    static const char* const kKana[] = {"\xe3\x81\x82", "\xe3\x81\x84", "\xe3\x81\x86",
                                        "\xe3\x81\x8b", "\xe3\x81\x95", "\xe3\x81\xaa"};
    static const char* const kSeparators[] = {" ", " ", " ", ", ", ". ", "\xe3\x80\x82"};
    std::mt19937 make(7);
    std::string text;
    while (static_cast<int64_t>(text.size()) < bytes) {
        const size_t length = 2 + make() % 8;
        switch (make() % 3) {
            case 0:
                for (size_t i = 0; i < length; ++i)
                    text.push_back(static_cast<char>('a' + make() % 26));
                break;
            case 1:
                for (size_t i = 0; i < length; ++i)
                    text += kKana[make() % 6];
                break;
            default:
                text += std::to_string(make() % 100000);
                break;
        }
        text += kSeparators[make() % 6];
    }
    return text;
}

void runBuiltin(benchmark::State& state, const char* builtin, std::vector<Value> patternArgs) {
    std::vector<Value> args{Value(largeText(state.range(0)))};
    args.insert(args.end(), patternArgs.begin(), patternArgs.end());
    timeBuiltinCalls(state, builtin, args);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Every number wrapped with its own text: many short matches, groups used.
void BM_ReplaceNumbers(benchmark::State& state) {
    runBuiltin(state, "RE_REPLACE", {Value("(\\d+)"), Value("<$1>")});
}

// Runs of white space and commas folded into one space.
void BM_ReplaceSeparators(benchmark::State& state) {
    runBuiltin(state, "RE_REPLACE", {Value("[\\s,]+"), Value(" ")});
}

// Sentences: split at either full stop and the spaces after it.
void BM_SplitSentences(benchmark::State& state) {
    runBuiltin(state, "RE_SPLIT", {Value("(?:\\.|\xe3\x80\x82)\\s*")});
}

// Words: split at every separator, each one recorded in the match state.
void BM_SplitWords(benchmark::State& state) {
    runBuiltin(state, "RE_SPLIT", {Value("[\\s,.]+")});
}

// Searches that each scan to the end of the text: RE_GREP of "a(?=.*q)|a"
// over a text of letters a, and the thousands-separator idiom over a text
// of digits. Both cost time quadratic in the text until the step budget of
// the call ends them with an engine error.
void BM_GrepLookahead(benchmark::State& state) {
    timeBuiltinCalls(state, "RE_GREP",
                     {Value(std::string(static_cast<size_t>(state.range(0)), 'a')),
                      Value("a(?=.*q)|a")});
}

void BM_ReplaceThousands(benchmark::State& state) {
    timeBuiltinCalls(state, "RE_REPLACE",
                     {Value(std::string(static_cast<size_t>(state.range(0)), '7')),
                      Value("(\\d)(?=(\\d{3})+$)"), Value("$1,")});
}

}  // namespace

BENCHMARK(BM_GrepLookahead)
    ->RangeMultiplier(2)
    ->Range(1 << 13, 1 << 17)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceThousands)
    ->RangeMultiplier(2)
    ->Range(1 << 13, 1 << 16)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceNumbers)->RangeMultiplier(4)->Range(16 << 10, 4 << 20)->Complexity(benchmark::oN);
BENCHMARK(BM_ReplaceSeparators)->RangeMultiplier(4)->Range(16 << 10, 4 << 20)->Complexity(benchmark::oN);
BENCHMARK(BM_SplitSentences)->RangeMultiplier(4)->Range(16 << 10, 4 << 20)->Complexity(benchmark::oN);
BENCHMARK(BM_SplitWords)->RangeMultiplier(4)->Range(16 << 10, 4 << 20)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
