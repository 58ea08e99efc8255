// Shared by the reader harnesses: quiet messages, a working state that a read must not
// disturb, and the checks of what a read leaves behind.
#pragma once
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cell_files.h"
#include "peak_files.h"
#include "profile_files.h"
#include "user_hooks.h"
#include "working_data.h"

namespace torvan::fuzz {

// Messages are expected on bad input; only count them.
struct QuietHooks final : UiHooks {
    int errors = 0;
    // Counts each show_error call, so a harness can tell how many messages a read raised; info and
    // busy calls are dropped.
    void show_error(const std::string&) override { ++errors; }
    void show_info(const std::string&) override {}
    void set_busy(bool) override {}
};

// The hooks live for the whole process, and every call installs them again with set_ui_hooks, so a
// check that calls this first knows its messages end up here.
inline QuietHooks& quiet_hooks() {
    static QuietHooks hooks;
    set_ui_hooks(&hooks);
    return hooks;
}

inline const std::filesystem::path& fuzz_dir() {
    // One folder per process, named by its pid under the system temporary directory, so parallel
    // fuzzer processes never share input files; it is made once, on first use, and
    // create_directories throws if it cannot be made.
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
    // Truncating matters: a short input must not keep the tail of a longer one written before it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    // A failed write aborts the run, since the reader would otherwise be fed a file that is not
    // this input.
    if (!out) std::abort();
    return path;
}

inline bool finite(double x) { return std::isfinite(x); }

// Something in every group, so that a read that touches them shows.
inline void fill_previous_data() {
    // Everything not set below keeps its reset value; the values set here make every group
    // non-empty, so comparing the working data before and after a read shows a write to any of
    // them.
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
    sg_conditions.cond_line_count = 1;
    sg_conditions.cond_lines[1] = "previous line";
}

// Each check returns what is wrong, or nullptr.
inline const char* check_sound(const PeakFileData& f) {
    // The size and kMaxPeaks checks come before the loop, so the loop indexes angle and intensity
    // only within both vectors.
    if (f.angle.size() != f.intensity.size() || f.angle.size() > kMaxPeaks) return "peak count outside the list";
    for (std::size_t i = 0; i < f.angle.size(); ++i)
        if (!finite(f.angle[i]) || !finite(f.intensity[i])) return "a peak that is not finite";
    if (!finite(f.angle_min) || !finite(f.angle_max) || !finite(f.int_max) || !finite(f.int_scale))
        return "a range or scale that is not finite";
    if (f.radiation)
        for (double x : {f.radiation->lambda, f.radiation->lambda1, f.radiation->lambda2, f.radiation->ratio})
            if (!finite(x)) return "a wavelength that is not finite";
    return nullptr;
}

inline const char* check_sound(const ProfileData& p) {
    // Profile lists are indexed from 1 to count, so a count of 0 counts as unsound here even
    // though the working-data check below allows it.
    if (p.count < 1 || p.count > kMaxProfilePoints) return "point count outside the lists";
    for (int i = 1; i <= p.count; ++i)
        if (!finite(p.angle[i]) || !finite(p.intensity[i])) return "a point that is not finite";
    for (double x : {p.radiation.lambda, p.radiation.lambda1, p.radiation.lambda2, p.radiation.ratio, p.angle_min,
                     p.angle_max, static_cast<double>(p.int_max), static_cast<double>(p.int_min)})
        if (!finite(x)) return "a profile value that is not finite";
    return nullptr;
}

inline const char* check_sound(const CellFileData& c) {
    if (c.cell)
        for (double x : {c.cell->a, c.cell->b, c.cell->c, c.cell->alpha, c.cell->beta, c.cell->gamma})
            if (!finite(x)) return "a cell parameter that is not finite";
    return nullptr;
}

// The working data after a commit: every count within its list.
inline const char* check_working_data() {
    // Each count may be 0 here, since the commit may have cleared a group.
    if (peaks.peak_count < 0 || peaks.peak_count > kMaxPeaks) return "peak count outside the list";
    if (profile.profile_count < 0 || profile.profile_count > kMaxProfilePoints) return "profile count outside the lists";
    if (calc_refl.calc_count < 0 || calc_refl.calc_count > kMaxCalcFilled) return "calculated count outside the list";
    const auto& t = sg_conditions;
    if (t.cond_line_count < 0 || t.cond_line_count > kMaxCondLines) return "condition line count outside the tables";
    // Condition lines are indexed from 1, and only the first cond_line_count of them are checked
    // against the length and word limits.
    for (int m = 1; m <= t.cond_line_count; ++m) {
        if (t.cond_lines[m].size() > kMaxCondLineChars) return "condition line longer than its field";
        if (t.cond_word_count[m] < 0 || t.cond_word_count[m] > kMaxCondWords) return "word count outside the tables";
    }
    return nullptr;
}

}  // namespace torvan::fuzz
