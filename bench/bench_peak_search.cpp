#include <benchmark/benchmark.h>

#include <cmath>

#include "peak_search.h"
#include "working_data.h"

namespace {

// 30000 points by 0.005 degree from 5 degrees: 200 copper doublets on a sloping background,
// with a little deterministic ripple so the derivative has noise to pass over.
void load_busy_profile() {
    auto& p = torvan::profile;
    p.profile_count = torvan::kMaxProfilePoints;
    p.profile_anode = "Cu";
    p.profile_lambda = 1.5418;
    p.profile_lambda1 = 1.54056;
    p.profile_lambda2 = 1.54439;
    p.profile_ratio = 0.5;
    for (int i = 1; i <= p.profile_count; ++i) {
        const double a = 5.0 + (i - 1) * 0.005;
        double y = 5 + 0.02 * a + 0.3 * std::sin(i * 1.7);
        const double centre = 5.375 + 0.75 * std::floor((a - 5) / 0.75);
        for (const auto& [pos, h] : {std::pair{centre, 80.0}, std::pair{centre + 0.08, 40.0}})
            y += h * std::exp(-0.5 * std::pow((a - pos) / 0.03, 2));
        p.profile_angle[i] = static_cast<float>(a);
        p.profile_intensity[i] = static_cast<float>(y);
    }
}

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
