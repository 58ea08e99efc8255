// Reading a 30000-point ".raw" file into the working profile, against xylib reading the same
// file, and the Savitzky-Golay filter over as many points.
//
// "Fresh" runs model a fresh process: every buffer of 64 KB or more comes from new pages,
// which fault in when first written, as a process that has just started sees them.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>
#include <xylib/xylib.h>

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
        p.profile_lambda1 = 1.54056;
        p.profile_lambda2 = 1.54439;
        p.profile_ratio = 0.5;
        torvan::write_bruker_profile(path);
    }
    ~RawFile() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

const RawFile& raw_file() {
    static RawFile file;
    return file;
}

// glibc's default: below it the heap is reused; a fixed threshold also keeps it from adapting.
constexpr int kDefaultMmapThreshold = 128 * 1024;

// range(0): 1 for a fresh process, 0 for warm buffers.
void set_memory_state(const benchmark::State& state) {
    mallopt(M_MMAP_THRESHOLD, state.range(0) ? 64 * 1024 : kDefaultMmapThreshold);
}

void BM_ReadRaw30000(benchmark::State& state) {
    const auto& file = raw_file();
    set_memory_state(state);
    for (auto _ : state) {
        const bool read = torvan::commit_profile_file(torvan::read_file(file.path, torvan::read_bruker_profile));
        if (!read) state.SkipWithError("the file was refused");
        benchmark::DoNotOptimize(torvan::profile.profile_intensity.data());
    }
    mallopt(M_MMAP_THRESHOLD, kDefaultMmapThreshold);
    state.SetItemsProcessed(state.iterations() * torvan::kMaxProfilePoints);
}
BENCHMARK(BM_ReadRaw30000)->ArgName("fresh")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_XylibReadRaw30000(benchmark::State& state) {
    const auto& file = raw_file();
    set_memory_state(state);
    for (auto _ : state) {
        std::unique_ptr<xylib::DataSet> ds(xylib::load_file(file.path.string(), "bruker_raw"));
        benchmark::DoNotOptimize(ds.get());
    }
    mallopt(M_MMAP_THRESHOLD, kDefaultMmapThreshold);
    state.SetItemsProcessed(state.iterations() * torvan::kMaxProfilePoints);
}
BENCHMARK(BM_XylibReadRaw30000)->ArgName("fresh")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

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
