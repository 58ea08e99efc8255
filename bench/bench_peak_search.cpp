#include <benchmark/benchmark.h>

#include <cmath>

#include "busy_profile.h"
#include "peak_search.h"
#include "working_data.h"

namespace {

// 200 doublets.
void load_busy_profile() { torvan::bench::load_busy_profile(0.75); }

// What "Peak Search" followed by "Search" costs: the derivative, the scan, the classification.
void BM_PrepareAndSearch30000(benchmark::State& state) {
    load_busy_profile();
    const torvan::SearchParameters params = torvan::search_parameters(20, 4, 10);
    int32_t found = 0;
    for (auto _ : state) {
        const auto boxes = torvan::prepare_peak_search();
        found = torvan::run_peak_search(params, *boxes);
        benchmark::DoNotOptimize(found);
    }
    state.counters["peaks"] = found;
}
BENCHMARK(BM_PrepareAndSearch30000)->Unit(benchmark::kMillisecond);

// A second "Search" with new parameters on the prepared derivative.
void BM_SearchAgain30000(benchmark::State& state) {
    load_busy_profile();
    const auto boxes = torvan::prepare_peak_search();
    const torvan::SearchParameters params = torvan::search_parameters(20, 4, 10);
    for (auto _ : state) benchmark::DoNotOptimize(torvan::run_peak_search(params, *boxes));
}
BENCHMARK(BM_SearchAgain30000)->Unit(benchmark::kMillisecond);

}  // namespace
