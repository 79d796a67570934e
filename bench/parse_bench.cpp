// Parsing speed on generated dictionaries, in bytes of text per second.
// The size arguments show that the time grows linearly with the text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "syntax/lexer.h"
#include "syntax/parser.h"

namespace {

// A dictionary of ordinary functions using every statement form, about
// `bytes` long.
std::string ordinaryDictionary(size_t bytes) {
    std::string text;
    for (size_t i = 0; text.size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        text += "OnEvent" + n + " : array\n{\n";
        text += "\t_x = " + n + " + a[" + n + "] * (b - 3) / 2\n";
        text += "\tif _x > 2 && _x ! _in_ _seen { \"text %(_x)\" } elseif _x == 1 { ";
        text += "f(1, , \"s\") } else { { \"a\" -- \"b\" } }\n";
        text += "\tforeach _list; _k, _v { _c ,= _v; _d[_k] += 1 }\n";
        text += "\tfor _i = 0; _i < 10; _i++ { _e[_i, 2] = _i }\n";
        text += "\tswitch _n { \"x\"\n\"y\" -- \"z\" }\n";
        text += "\tcase _n { when 1, 2 { \"low\" } others { \"high\" } }\n";
        text += "\t--\n\t\"end\"\n}\n\n";
    }
    return text;
}

// Statements that each open an index group never closed: the worst case for
// the assignment lookahead.
std::string unclosedIndexes(size_t bytes) {
    std::string text = "f {\n";
    while (text.size() < bytes)
        text += "a[\n";
    return text + "}\n";
}

void reportBytes(benchmark::State& state, size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetComplexityN(static_cast<int64_t>(bytes));
}

// Lexer and parser together, as a dictionary load runs them: the parser
// reads tokens as it goes. The copy of the text the lexer takes is timed.
void BM_LexAndParse(benchmark::State& state) {
    const std::string text = ordinaryDictionary(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        Parser parser{Lexer(text)};
        benchmark::DoNotOptimize(parser.parse());
    }
    reportBytes(state, text.size());
}
BENCHMARK(BM_LexAndParse)->Arg(1 << 20)->Arg(4 << 20)->Arg(16 << 20)->Complexity();

// The whole token sequence first, then the parse, as the run-time parses of
// short texts (interpolation, EVAL) do.
void BM_TokenizeThenParse(benchmark::State& state) {
    const std::string text = ordinaryDictionary(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        Parser parser(Lexer(text).tokenize());
        benchmark::DoNotOptimize(parser.parse());
    }
    reportBytes(state, text.size());
}
BENCHMARK(BM_TokenizeThenParse)->Arg(1 << 20)->Arg(4 << 20)->Complexity();

// The parser alone; the copy of the token sequence it takes is not timed.
void BM_Parse(benchmark::State& state) {
    const std::string text = ordinaryDictionary(static_cast<size_t>(state.range(0)));
    const std::vector<Token> tokens = Lexer(text).tokenize();
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Token> copy = tokens;
        state.ResumeTiming();
        Parser parser(std::move(copy));
        benchmark::DoNotOptimize(parser.parse());
    }
    reportBytes(state, text.size());
}
BENCHMARK(BM_Parse)->Arg(1 << 20)->Arg(4 << 20)->Arg(16 << 20)->Complexity();

// Every statement fails and is logged; standard error is the bottleneck
// there, so it is left to the shell to discard (2>/dev/null).
void BM_ParseUnclosedIndexes(benchmark::State& state) {
    const std::string text = unclosedIndexes(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        Parser parser{Lexer(text)};
        benchmark::DoNotOptimize(parser.parse());
    }
    reportBytes(state, text.size());
}
BENCHMARK(BM_ParseUnclosedIndexes)->Arg(1 << 18)->Arg(1 << 20)->Complexity();

}  // namespace

BENCHMARK_MAIN();
