// Shared by the reader harnesses: the input as a file, a snapshot of the working data,
// and the checks made after every call.
#pragma once
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ui_hooks.h"
#include "working_data.h"

namespace torvan::fuzz {

// Messages are expected on bad input; only count them.
struct QuietHooks final : UiHooks {
    int errors = 0;
    void show_error(const std::string&) override { ++errors; }
    void show_info(const std::string&) override {}
    void set_busy(bool) override {}
};

inline QuietHooks& quiet_hooks() {
    static QuietHooks hooks;
    set_ui_hooks(&hooks);
    return hooks;
}

inline const std::filesystem::path& fuzz_dir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("torvan-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

// Writes the input to a file with the given name in the harness's own folder.
inline std::filesystem::path write_input(const uint8_t* data, size_t size, const std::string& name) {
    const auto path = fuzz_dir() / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) std::abort();
    return path;
}

struct Snapshot {
    TWorkValues work;
    TCrystal cryst;
    TSelection sel;
    TCalcReflections calc;
    TProfile prof;
    TPeakList pk;
    static Snapshot take() { return {work_values, crystal, selection, calc_refl, profile, peaks}; }
    bool operator==(const Snapshot&) const = default;
};

inline bool finite(double x) { return std::isfinite(x); }

// Something in every group, so that a refusal that touches them shows.
inline void fill_previous_data() {
    reset_working_data();
    peaks.peak_count = 2;
    peaks.peak_angle[1] = 21.5;
    peaks.peak_angle[2] = 33.25;
    peaks.peak_intensity[1] = 100;
    peaks.peak_intensity[2] = 40;
    peaks.peak_lambda = 1.5418;
    peaks.peak_anode = "Cu";
    peaks.peak_title = "previous peaks";
    profile.profile_count = 3;
    for (int i = 1; i <= 3; ++i) {
        profile.profile_angle[i] = 10.0f + static_cast<float>(i);
        profile.profile_intensity[i] = 50.0f;
    }
    profile.profile_lambda = 1.7902;
    profile.profile_anode = "Co";
    profile.profile_title = "previous profile";
    crystal.cell = {4.1569, 4.1569, 4.1569, 90, 90, 90};
    crystal.system_code = "CUBI";
    crystal.space_group = "PM-3M";
    crystal.work_title = "previous title";
}

// Each check returns what is wrong, or nullptr.
inline const char* check_peaks_sound() {
    if (peaks.peak_count < 0 || peaks.peak_count > kMaxPeaks) return "peak count outside the capacity";
    for (int i = 1; i <= peaks.peak_count; ++i)
        if (!finite(peaks.peak_angle[i]) || !finite(peaks.peak_intensity[i])) return "a peak that is not finite";
    for (double x : {peaks.peak_lambda, peaks.peak_lambda1, peaks.peak_lambda2, peaks.peak_ratio,
                     peaks.peak_angle_min, peaks.peak_angle_max, peaks.peak_int_max, peaks.peak_int_scale})
        if (!finite(x)) return "a peak-list value that is not finite";
    return nullptr;
}

inline const char* check_profile_sound() {
    if (profile.profile_count < 0 || profile.profile_count > kMaxProfilePoints) return "profile count outside the capacity";
    for (int i = 1; i <= profile.profile_count; ++i)
        if (!finite(profile.profile_angle[i]) || !finite(profile.profile_intensity[i]))
            return "a profile point that is not finite";
    for (double x : {profile.profile_lambda, profile.profile_lambda1, profile.profile_lambda2, profile.profile_ratio,
                     profile.profile_angle_min, profile.profile_angle_max, profile.profile_int_max,
                     profile.profile_int_min})
        if (!finite(x)) return "a profile value that is not finite";
    return nullptr;
}

inline const char* check_cell_sound() {
    const TCell& c = crystal.cell;
    for (double x : {c.a, c.b, c.c, c.alpha, c.beta, c.gamma})
        if (!finite(x)) return "a cell parameter that is not finite";
    return nullptr;
}

// One call of a reader as the program makes it: the file name in its global, the reader
// without arguments. A refusal must leave every group as it was; an acceptance must leave
// sound data behind. Returns what went wrong, or nullptr.
template <typename Read, typename Check>
const char* check_reader_call(const uint8_t* data, size_t size, const char* file_name, std::string& name_global,
                              Read read, Check check_accepted) {
    quiet_hooks();
    fill_previous_data();
    name_global = write_input(data, size, file_name).string();
    const Snapshot before = Snapshot::take();
    bool accepted = false;
    try {
        accepted = read();
    } catch (const std::exception&) {
        accepted = false;  // the window's handler wrapper would show it
    }
    if (accepted) return check_accepted();
    if (!(Snapshot::take() == before)) return "a refused file changed the working data";
    return nullptr;
}

}  // namespace torvan::fuzz
