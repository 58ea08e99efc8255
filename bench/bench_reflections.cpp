/*
 * Times reflection generation for a triclinic P-1 cell and a cubic IA-3D cell. setup resets the
 * working data, installs silent hooks, points at the source tree's space-group files and sets the
 * cell, wavelength and full angle range. Each benchmark then calls generate_reflections repeatedly
 * and reports calc_count as "entries".
 */
#include <benchmark/benchmark.h>

#include "reflections.h"
#include "space_groups.h"
#include "user_hooks.h"
#include "working_data.h"

namespace {

// Overrides the error, info and busy hooks with empty bodies, so no message reaches a user during
// the timed loop.
struct QuietHooks final : torvan::UiHooks {
    void show_error(const std::string&) override {}
    void show_info(const std::string&) override {}
    void set_busy(bool) override {}
};
QuietHooks quiet;

void setup(torvan::TCell cell, const char* system, const char* group, double lo, double hi) {
    using namespace torvan;
    // The reset comes first so that the values set after it are not wiped.
    reset_working_data();
    set_ui_hooks(&quiet);
    work_values.start_dir = TORVAN_SOURCE_DIR "/data/spacegroups";
    crystal.cell = cell;
    crystal.system_code = system;
    crystal.space_group = group;
    work_values.work_lambda = 1.5418;
    work_values.full_angle_min = lo;
    work_values.full_angle_max = hi;
}

// Some 4000 candidates; the 999-entry cap is reached.
void BM_GenerateTriclinic(benchmark::State& state) {
    setup({12, 14, 16, 85, 95, 100}, "TRIC", "P-1", 5, 90);
    for (auto _ : state) {
        torvan::generate_reflections();
        benchmark::DoNotOptimize(torvan::calc_refl.calc_count);
    }
    // The counter holds the count left by the last iteration.
    state.counters["entries"] = torvan::calc_refl.calc_count;
}
BENCHMARK(BM_GenerateTriclinic)->Unit(benchmark::kMicrosecond);

// The largest condition set of the files (six lines, three of them pruning).
void BM_GenerateCubicIa3d(benchmark::State& state) {
    setup({12.376, 12.376, 12.376, 90, 90, 90}, "CUBI", "IA-3D", 5, 150);
    for (auto _ : state) {
        torvan::generate_reflections();
        benchmark::DoNotOptimize(torvan::calc_refl.calc_count);
    }
    state.counters["entries"] = torvan::calc_refl.calc_count;
}
BENCHMARK(BM_GenerateCubicIa3d)->Unit(benchmark::kMicrosecond);

}  // namespace
