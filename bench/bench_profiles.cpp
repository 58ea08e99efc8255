#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "profile_files.h"
#include "savitzky_golay.h"
#include "working_data.h"

namespace {

// A 30000-point "RAW2" file written once by our own writer, in a private temp folder.
struct RawFile {
    std::filesystem::path dir, path;
    RawFile() {
        dir = std::filesystem::temp_directory_path() / ("torvan-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = dir / "scan30000.raw";
        auto& p = torvan::profile;
        p.profile_count = torvan::kMaxProfilePoints;
        for (int i = 1; i <= p.profile_count; ++i) {
            p.profile_angle[i] = static_cast<float>(5.0L + (i - 1) * 0.005L);
            p.profile_intensity[i] = static_cast<float>(50 + 50 * std::sin(i * 0.01));
        }
        torvan::write_bruker_profile(path);
    }
    ~RawFile() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_ReadRaw30000(benchmark::State& state) {
    static RawFile file;
    for (auto _ : state) benchmark::DoNotOptimize(torvan::read_bruker_profile(file.path));
    state.SetItemsProcessed(state.iterations() * torvan::kMaxProfilePoints);
}
BENCHMARK(BM_ReadRaw30000)->Unit(benchmark::kMicrosecond);

// One filter over 30000 points: three calls of the filter's 10000-point limit, 13-point window.
void BM_SavitzkyGolay30000(benchmark::State& state) {
    const int order = static_cast<int>(state.range(0));
    auto in = std::make_unique<torvan::SgSeries>();
    auto out = std::make_unique<torvan::SgSeries>();
    for (int i = 1; i <= torvan::kSgMaxPoints; ++i) (*in)[i] = 50 + 50 * std::sin(i * 0.01);
    for (auto _ : state) {
        for (int part = 0; part < 3; ++part) {
            torvan::savitzky_golay(*in, torvan::kSgMaxPoints, 5, order, *out);
            benchmark::DoNotOptimize(out->data());
        }
    }
    state.SetItemsProcessed(state.iterations() * 30000);
}
BENCHMARK(BM_SavitzkyGolay30000)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
