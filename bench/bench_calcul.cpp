// The refinement library on its largest case (500 reflections, triclinic cell and zero,
// seven free parameters) beside a lean fit of the same model that sets the limit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/calcul_call.h"

namespace {

using torvan::test::CalculCall;

// The quickest repetition: on a shared machine the least disturbed one.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// A fresh current directory for the report while a benchmark runs.
class BenchDir {
public:
    explicit BenchDir(const char* tag) {
        old_ = std::filesystem::current_path();
        path_ = std::filesystem::temp_directory_path() / (std::string("torvan-bench-") + tag + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        std::filesystem::current_path(path_);
    }
    ~BenchDir() {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(path_);
    }

private:
    std::filesystem::path old_, path_;
};

void run_calcul(benchmark::State& state) {
    const CalculCall pristine = torvan::test::triclinic_500();
    CalculCall b;
    for (auto _ : state) {
        b = pristine;  // the call overwrites its buffers
        b.run();
        benchmark::DoNotOptimize(b.fit);
    }
    if (b.status() != "Fin normale" || pristine.two_theta[499] == 0.0f) state.SkipWithError("the refinement did not end normally");
}

// The whole call, its report written.
void BM_CalculTriclinic500(benchmark::State& state) {
    BenchDir dir("report");
    run_calcul(state);
}
BENCHMARK(BM_CalculTriclinic500)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);

// The arithmetic alone: a folder named "torvan.out" leaves no room for the report.
void BM_CalculTriclinic500NoReport(benchmark::State& state) {
    BenchDir dir("noreport");
    std::filesystem::create_directory("torvan.out");
    run_calcul(state);
}
BENCHMARK(BM_CalculTriclinic500NoReport)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);

// The limit: a plain ten-pass Gauss-Newton of the same model in doubles (theta from the
// reciprocal cell plus a constant zero, seven unknowns), nine updates, the diagonal of the
// inverse at the last point, then the residual and the standard errors. No report.
struct LeanResult {
    std::array<double, 7> x{}, sigma{};
    double rms = 0.0, fit = 0.0;
};

LeanResult lean_fit(const CalculCall& in) {
    constexpr double deg = double(57.29578f);
    constexpr int np = 7;
    std::array<int, 500> h{}, k{}, l{};
    std::array<double, 500> obs{};
    int n = 0;
    while (n < 500 && in.two_theta[std::size_t(n)] != 0.0f) {
        const auto i = std::size_t(n);
        h[i] = int(in.h[i]), k[i] = int(in.k[i]), l[i] = int(in.l[i]);
        obs[i] = in.two_theta[i] / (2.0 * deg);
        ++n;
    }
    // Start: the reciprocal of the given direct cell.
    const double len[3] = {in.params[2], in.params[3], in.params[4]};
    double ca[3], sa[3];
    for (int i = 0; i < 3; ++i) ca[i] = std::cos(in.params[std::size_t(5 + i)] / deg), sa[i] = std::sin(in.params[std::size_t(5 + i)] / deg);
    const double r = std::sqrt(1 - ca[0] * ca[0] - ca[1] * ca[1] - ca[2] * ca[2] + 2 * ca[0] * ca[1] * ca[2]);
    LeanResult out;
    auto& x = out.x;  // zero, a*, b*, c*, alpha*, beta*, gamma*
    x[0] = in.params[0] / (2.0 * deg);
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3, m = (i + 2) % 3;
        x[std::size_t(1 + i)] = sa[i] / (len[i] * r);
        x[std::size_t(4 + i)] = std::acos((ca[j] * ca[m] - ca[i]) / (sa[j] * sa[m]));
    }
    const double hl = in.params[1] / 2.0;

    std::array<double, np> diag{};
    for (int pass = 1; pass <= 10; ++pass) {
        const double cal = std::cos(x[4]), cbe = std::cos(x[5]), cga = std::cos(x[6]);
        const double sal = std::sin(x[4]), sbe = std::sin(x[5]), sga = std::sin(x[6]);
        double m[np][np] = {}, v[np] = {};
        for (int i = 0; i < n; ++i) {
            const auto ii = std::size_t(i);
            const double hd = h[ii], kd = k[ii], ld = l[ii];
            const double ha = hd * x[1], kb = kd * x[2], lc = ld * x[3];
            const double q = ha * ha + kb * kb + lc * lc + 2.0 * (ha * lc * cbe + ha * kb * cga + kb * lc * cal);
            const double sin2 = hl * hl * q;
            const double t = hl / std::sqrt(q * (1.0 - sin2));
            const double g[np] = {1.0,
                                  t * hd * (ha + kb * cga + lc * cbe),
                                  t * kd * (kb + ha * cga + lc * cal),
                                  t * ld * (lc + ha * cbe + kb * cal),
                                  -t * kb * lc * sal,
                                  -t * ha * lc * sbe,
                                  -t * ha * kb * sga};
            const double res = obs[ii] - (std::asin(hl * std::sqrt(q)) + x[0]);
            for (int a = 0; a < np; ++a) {
                v[a] += g[a] * res;
                for (int b = a; b < np; ++b) m[a][b] += g[a] * g[b];
            }
        }
        // M = U^T U in place (upper triangle).
        for (int a = 0; a < np; ++a) {
            for (int c = 0; c < a; ++c) m[a][a] -= m[c][a] * m[c][a];
            m[a][a] = std::sqrt(m[a][a]);
            for (int b = a + 1; b < np; ++b) {
                for (int c = 0; c < a; ++c) m[a][b] -= m[c][a] * m[c][b];
                m[a][b] /= m[a][a];
            }
        }
        if (pass < 10) {
            double y[np];
            for (int a = 0; a < np; ++a) {
                y[a] = v[a];
                for (int c = 0; c < a; ++c) y[a] -= m[c][a] * y[c];
                y[a] /= m[a][a];
            }
            for (int a = np - 1; a >= 0; --a) {
                for (int c = a + 1; c < np; ++c) y[a] -= m[a][c] * y[c];
                y[a] /= m[a][a];
                x[std::size_t(a)] += y[a];
            }
        } else {
            // diag(M^-1) = row sums of squares of U^-1.
            double u[np][np] = {};
            for (int a = np - 1; a >= 0; --a) {
                u[a][a] = 1.0 / m[a][a];
                for (int b = a + 1; b < np; ++b) {
                    double sum = 0.0;
                    for (int c = a + 1; c <= b; ++c) sum += m[a][c] * u[c][b];
                    u[a][b] = -sum / m[a][a];
                }
            }
            for (int a = 0; a < np; ++a)
                for (int b = a; b < np; ++b) diag[std::size_t(a)] += u[a][b] * u[a][b];
        }
    }
    const double cal = std::cos(x[4]), cbe = std::cos(x[5]), cga = std::cos(x[6]);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const auto ii = std::size_t(i);
        const double ha = h[ii] * x[1], kb = k[ii] * x[2], lc = l[ii] * x[3];
        const double q = ha * ha + kb * kb + lc * lc + 2.0 * (ha * lc * cbe + ha * kb * cga + kb * lc * cal);
        const double res = std::asin(hl * std::sqrt(q)) + x[0] - obs[ii];
        sum += res * res;
    }
    const double scale = std::sqrt(sum) / double(n - np);
    for (std::size_t a = 0; a < np; ++a) out.sigma[a] = std::sqrt(diag[a]) * scale;
    out.rms = std::sqrt(sum / n);
    out.fit = 2.0 * deg * scale;
    return out;
}

void BM_LeanFitTriclinic500(benchmark::State& state) {
    const CalculCall data = torvan::test::triclinic_500();
    LeanResult r;
    for (auto _ : state) {
        r = lean_fit(data);
        benchmark::DoNotOptimize(r);
    }
    // The data are exact with a 0.03 degree zero: the fit must find both.
    if (!(r.rms < 1e-7) || std::fabs(r.x[0] * 2.0 * double(57.29578f) - 0.03) > 1e-5) state.SkipWithError("the lean fit did not converge");
}
BENCHMARK(BM_LeanFitTriclinic500)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);

}  // namespace
