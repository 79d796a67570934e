// The loop the built-in benchmarks time: a VM with the whole built-in
// library calls one built-in with arguments made beforehand, once per
// iteration; the benchmark's size argument is its complexity N.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include "builtins/registry.h"
#include "vm/vm.h"

inline void timeBuiltinCalls(benchmark::State& state, const char* builtin,
                             const std::vector<Value>& args) {
    VM vm{&registerAllBuiltins};
    for (auto _ : state)
        benchmark::DoNotOptimize(vm.callBuiltin(builtin, args));
    state.SetComplexityN(state.range(0));
}
