#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "metric_tensor.h"
#include "torvan_api.h"

namespace {

// The buffers of one call: a triclinic cell with a zero shift (seven free parameters)
// and 500 reflections.
struct Buffers {
    std::array<int16_t, 100> title{};
    int16_t system = 'T';
    std::array<float, 8> params{}, flags{}, sigmas{};
    std::array<float, 500> h{}, k{}, l{}, two_theta{};
    float fit = 0;
};

Buffers triclinic_500() {
    const double deg = 180.0 / 3.14159265358979323846;
    const double a = 9.1, b = 10.3, c = 11.4, al = 82 / deg, be = 95 / deg, ga = 103 / deg, lambda = 1.540598, zero = 0.03;
    const auto gs = torvan::test::inverse_metric(a, b, c, std::cos(al), std::cos(be), std::cos(ga));
    Buffers buf;
    buf.title[0] = 5;
    for (int i = 0; i < 5; ++i) buf.title[std::size_t(i + 1)] = int16_t("bench"[i]);
    buf.params = {0.0f, float(lambda), 9.11f, 10.29f, 11.41f, 82.2f, 94.8f, 103.2f};
    buf.flags = {1, 0, 1, 1, 1, 1, 1, 1};
    std::size_t n = 0;
    for (int h = 0; h <= 6 && n < 500; ++h)
        for (int k = -6; k <= 6 && n < 500; ++k)
            for (int l = -6; l <= 6 && n < 500; ++l) {
                if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;  // one of each Friedel pair
                const double s = lambda * std::sqrt(torvan::test::inv_d2(gs, h, k, l)) / 2;
                if (s >= 0.95) continue;
                buf.h[n] = float(h), buf.k[n] = float(k), buf.l[n] = float(l);
                buf.two_theta[n] = float(2 * std::asin(s) * deg + zero);
                ++n;
            }
    return buf;
}

void BM_CalculTriclinic500(benchmark::State& state) {
    const auto old_dir = std::filesystem::current_path();
    const auto dir = std::filesystem::temp_directory_path() / ("torvan-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);  // the report goes into the current directory

    const Buffers pristine = triclinic_500();
    Buffers b;
    for (auto _ : state) {
        b = pristine;  // the call overwrites its buffers
        calcul(b.title.data(), &b.system, b.params.data(), b.flags.data(), b.sigmas.data(), b.h.data(), b.k.data(),
               b.l.data(), b.two_theta.data(), &b.fit);
        benchmark::DoNotOptimize(b.fit);
    }
    const bool ok = b.title[0] == 11 && pristine.two_theta[499] != 0.0f;
    std::filesystem::current_path(old_dir);
    std::filesystem::remove_all(dir);
    if (!ok) state.SkipWithError("the refinement did not end normally");
}
BENCHMARK(BM_CalculTriclinic500)->Unit(benchmark::kMicrosecond);

}  // namespace
