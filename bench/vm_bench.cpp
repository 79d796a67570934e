// Interpreter speed on loop-heavy dictionaries: string appends, array
// appends and indexing, and user-function calls. The size argument is the
// number of loop iterations; linear growth shows that appends and element
// reads work in place instead of copying the whole string or array, whether
// an append's right side is a constant or a call.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "base/diagnostic_log.h"
#include "builtins/registry.h"
#include "quiet_stderr.h"
#include "syntax/lexer.h"
#include "syntax/parser.h"
#include "syntax/rng.h"
#include "vm/vm.h"

namespace {

const char* const kDictionary = R"dic(
append {
    _s = ""
    for _i = 0; _i < _argv[0]; _i++ { _s += "ab" }
    _s
}
index {
    _a = (0,)
    for _i = 0; _i < _argv[0]; _i++ { _a ,= _i }
    _sum = 0
    for _i = 0; _i < _argv[0]; _i++ { _sum += _a[_i] }
    _sum
}
calls {
    _sum = 0
    for _i = 0; _i < _argv[0]; _i++ { _sum = add(_sum, _i) }
    _sum
}
add { _argv[0] + _argv[1] }
piece { "ab" }
textPlusRand {
    _s = ""
    for _i = 0; _i < _argv[0]; _i++ { _s += RAND(10) }
    STRLEN(_s)
}
textSumOfCall {
    _s = ""
    for _i = 0; _i < _argv[0]; _i++ { _s = _s + piece(_i) }
    STRLEN(_s)
}
textSumOfTerms {
    _s = ""
    for _i = 0; _i < _argv[0]; _i++ { _s = _s + "<" + piece(_i) + ">" }
    STRLEN(_s)
}
globalTextPlusCall {
    g_s = ""
    for _i = 0; _i < _argv[0]; _i++ { g_s += piece(_i) }
    STRLEN(g_s)
}
arrayConcatCall {
    _a = IARRAY()
    for _i = 0; _i < _argv[0]; _i++ { _a ,= piece(_i) }
    ARRAYSIZE(_a)
}
arrayConcatRand {
    _a = IARRAY()
    for _i = 0; _i < _argv[0]; _i++ { _a ,= RAND(100) }
    ARRAYSIZE(_a)
}
textPlusConstant {
    _s = ""
    for _i = 0; _i < _argv[0]; _i++ { _s += "x" }
    STRLEN(_s)
}
elementPlusCall {
    _a = ("", 0)
    for _i = 0; _i < _argv[0]; _i++ { _a[0] += piece(_i) }
    STRLEN(_a[0])
}
elementSumOfCall {
    _a = ("", 0)
    for _i = 0; _i < _argv[0]; _i++ { _a[0] = _a[0] + piece(_i) }
    STRLEN(_a[0])
}
nestedElementSumOfCall {
    _a = (0, ("a", 0))
    for _i = 0; _i < _argv[0]; _i++ { _a[1][0] = _a[1][0] + piece(_i) }
    STRLEN(_a[1][0])
}
elementConcatCall {
    _a = (0, IARRAY())
    for _i = 0; _i < _argv[0]; _i++ { _a[1] ,= piece(_i) }
    ARRAYSIZE(_a[1])
}
)dic";

// The interpreter logs every user-function call; the benchmark keeps that
// work but sends the lines nowhere (QuietStderr).
void runFunction(benchmark::State& state, const char* function) {
    VM vm{&registerAllBuiltins};
    Lexer lexer(kDictionary);
    Parser parser(lexer.tokenize());
    vm.beginSource("bench.dic");
    for (const auto& f : parser.parse())
        vm.registerFunction(f->name, f);
    const std::vector<Value> args{Value(static_cast<int64_t>(state.range(0)))};
    QuietStderr quiet;
    // Gathered and written in large pieces, as vemu_core does.
    bufferDiagnostics(true);
    for (auto _ : state)
        benchmark::DoNotOptimize(vm.execute(function, args));
    bufferDiagnostics(false);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StringAppend(benchmark::State& state) {
    runFunction(state, "append");
}
void BM_ArrayAppendAndIndex(benchmark::State& state) {
    runFunction(state, "index");
}
void BM_FunctionCalls(benchmark::State& state) {
    runFunction(state, "calls");
}

// What every user-function call costs whatever the interpreter does: its two
// diagnostic lines into the buffer vemu_core writes out in large pieces, the
// two clock readings of its "took" figure and the draw of its one section.
// Beside BM_FunctionCalls it shows the share of a call that interpretation
// can still win back.
void BM_CallFloor(benchmark::State& state) {
    QuietStderr quiet;
    bufferDiagnostics(true);
    const std::string found = "[VM::execute] Found user function: add (1 decl(s)), executing...";
    const std::string complete = "[VM::execute] Function execution complete: add (took ";
    for (auto _ : state) {
        writeDiagnosticLine(found);
        const auto started = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(vemu_rng::engine()());
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now() - started)
                              .count();
        DiagnosticLine() << complete << static_cast<int64_t>(took) << "ms)";
    }
    bufferDiagnostics(false);
    state.SetItemsProcessed(state.iterations());
}

// Appends in a loop, one benchmark per form, each at n and 4n: the time per
// append must stay the same at both sizes (linear growth), whatever stands
// on the right (a constant, a built-in or a user-function call).
void BM_Append(benchmark::State& state, const char* function) {
    runFunction(state, function);
}

}  // namespace

BENCHMARK_CAPTURE(BM_Append, textPlusRand, "textPlusRand")->Arg(80000)->Arg(320000);
BENCHMARK_CAPTURE(BM_Append, textSumOfCall, "textSumOfCall")->Arg(80000)->Arg(320000);
BENCHMARK_CAPTURE(BM_Append, textSumOfTerms, "textSumOfTerms")->Arg(80000)->Arg(320000);
BENCHMARK_CAPTURE(BM_Append, globalTextPlusCall, "globalTextPlusCall")->Arg(80000)->Arg(320000);
BENCHMARK_CAPTURE(BM_Append, arrayConcatCall, "arrayConcatCall")->Arg(10000)->Arg(40000);
BENCHMARK_CAPTURE(BM_Append, arrayConcatRand, "arrayConcatRand")->Arg(10000)->Arg(40000);
BENCHMARK_CAPTURE(BM_Append, textPlusConstant, "textPlusConstant")->Arg(80000)->Arg(320000);
BENCHMARK_CAPTURE(BM_Append, elementPlusCall, "elementPlusCall")->Arg(20000)->Arg(80000);
BENCHMARK_CAPTURE(BM_Append, elementSumOfCall, "elementSumOfCall")->Arg(20000)->Arg(80000);
BENCHMARK_CAPTURE(BM_Append, nestedElementSumOfCall, "nestedElementSumOfCall")
    ->Arg(20000)
    ->Arg(80000);
BENCHMARK_CAPTURE(BM_Append, elementConcatCall, "elementConcatCall")->Arg(10000)->Arg(40000);
BENCHMARK(BM_CallFloor);
BENCHMARK(BM_StringAppend)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_ArrayAppendAndIndex)->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_FunctionCalls)->Arg(1000)->Arg(10000);

BENCHMARK_MAIN();
