// Reading a 30000-point ".raw" file into the working profile, against xylib reading the same
// file, and the Savitzky-Golay filter over as many points.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xylib/xylib.h>

#include <chrono>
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

// Runs `read` once in a child process and returns its time in seconds: the child starts
// with the memory of a process that has read nothing, so every buffer it writes faults in
// as in a fresh program. fork and exit are outside the time.
template <typename Read>
double seconds_in_fresh_process(Read read) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = read();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double answer = ok ? s : -1;
        const bool sent = ::write(fds[1], &answer, sizeof answer) == sizeof answer;
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    double s = -1;
    if (pid < 0 || ::read(fds[0], &s, sizeof s) != sizeof s) s = -1;
    ::close(fds[0]);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    return s;
}

bool read_ours(const std::filesystem::path& path) {
    return torvan::commit_profile_file(torvan::read_file(path, torvan::read_bruker_profile));
}

bool read_xylib(const std::filesystem::path& path) {
    std::unique_ptr<xylib::DataSet> ds(xylib::load_file(path.string(), "bruker_raw"));
    benchmark::DoNotOptimize(ds.get());
    return ds && ds->get_block_count() > 0;
}

// range(0): 1 for a read in a fresh process, 0 for reads one after the other in this one.
template <bool (*Read)(const std::filesystem::path&)>
void BM_Read(benchmark::State& state) {
    const auto& file = raw_file();
    torvan::reset_working_data();
    for (auto _ : state) {
        if (state.range(0)) {
            const double s = seconds_in_fresh_process([&] { return Read(file.path); });
            if (s < 0) state.SkipWithError("the read failed");
            state.SetIterationTime(s);
        } else if (!Read(file.path)) {
            state.SkipWithError("the read failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * torvan::kMaxProfilePoints);
}
BENCHMARK(BM_Read<read_ours>)->Name("BM_ReadRaw30000")->ArgName("fresh")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Read<read_ours>)->Name("BM_ReadRaw30000")->ArgName("fresh")->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Read<read_xylib>)->Name("BM_XylibReadRaw30000")->ArgName("fresh")->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Read<read_xylib>)->Name("BM_XylibReadRaw30000")->ArgName("fresh")->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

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
