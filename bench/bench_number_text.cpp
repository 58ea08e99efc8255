#include <benchmark/benchmark.h>

#include "number_text.h"

// A peak file of 500 lines converts 2 numbers a line; a profile up to 30000.
static void BM_ConvertReal(benchmark::State& state) {
    double v = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(torvan::convert_real("  -12.34567E-01", v));
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_ConvertReal);

static void BM_FormatFixed(benchmark::State& state) {
    double x = 12.345678;
    for (auto _ : state) benchmark::DoNotOptimize(torvan::format_fixed(x, 10, 4));
}
BENCHMARK(BM_FormatFixed);
