// Every file reader as the program calls it, by harness name: shared by the fuzz harnesses
// and by the regression test that replays what they found.
#pragma once
#include <cstring>
#include <string>

#include "cell_files.h"
#include "fuzz_support.h"
#include "peak_files.h"
#include "profile_files.h"
#include "reflections.h"
#include "space_groups.h"

namespace torvan::fuzz {

// The space-group data file of the cubic system, read for the symbol the working data hold.
inline const char* check_space_group_file(const uint8_t* data, size_t size) {
    quiet_hooks();
    fill_previous_data();
    sg_conditions = {};
    sg_conditions.cond_line_count = 1;
    sg_conditions.cond_lines[1] = "previous line";
    work_values.start_dir = fuzz_dir().string();
    write_input(data, size, "C.pos");
    const Snapshot before = Snapshot::take();
    const TSpaceGroupConditions sg_before = sg_conditions;
    int32_t flag = -1;
    try {
        read_space_group(flag);
    } catch (const std::exception&) {
        if (!(Snapshot::take() == before) || !(sg_conditions == sg_before))
            return "a data file that could not be read changed the working data";
        return nullptr;
    }
    if (!(Snapshot::take() == before)) return "reading the conditions changed other working data";
    const auto& t = sg_conditions;
    if (t.cond_line_count < 0 || t.cond_line_count > kMaxCondLines) return "condition line count outside the tables";
    for (int m = 1; m <= t.cond_line_count; ++m) {
        if (t.cond_lines[m].size() > kMaxCondLineChars) return "condition line longer than its field";
        if (t.cond_word_count[m] < 0 || t.cond_word_count[m] > kMaxCondWords) return "word count outside the tables";
    }
    if (flag != 0) return nullptr;  // refused with a message
    // Accepted: the decoded conditions must drive a generation without harm.
    crystal.cell = {5.43, 5.43, 5.43, 90, 90, 90};
    work_values.work_lambda = 1.5418;
    work_values.full_angle_min = 10;
    work_values.full_angle_max = 80;
    try {
        generate_reflections();
    } catch (const std::exception&) {
    }
    if (calc_refl.calc_count < 0 || calc_refl.calc_count > kMaxCalcFilled) return "calculated count outside the list";
    return nullptr;
}

struct ReaderEntry {
    const char* harness;
    const char* (*check)(const uint8_t* data, size_t size);
};

#define TORVAN_READER(harness, file, global, call, sound)                                          \
    {harness, [](const uint8_t* d, size_t n) {                                                    \
         return check_reader_call(d, n, file, global, [] { return call(); }, sound);              \
     }}

inline const ReaderEntry kReaders[] = {
    TORVAN_READER("fuzz_dif", "input.dif", peaks.peak_file_name, read_bruker_peaks, check_peaks_sound),
    TORVAN_READER("fuzz_di", "input.di", peaks.peak_file_name, read_philips_peaks, check_peaks_sound),
    TORVAN_READER("fuzz_xfit", "input.txt", peaks.peak_file_name, read_xfit_peaks, check_peaks_sound),
    TORVAN_READER("fuzz_winfit", "input.dat", peaks.peak_file_name, read_winfit_peaks, check_peaks_sound),
    TORVAN_READER("fuzz_raw", "input.raw", profile.profile_file_name, read_bruker_profile, check_profile_sound),
    TORVAN_READER("fuzz_rd", "input.rd", profile.profile_file_name, read_philips_profile, check_profile_sound),
    TORVAN_READER("fuzz_rietveld", "input.dat", profile.profile_file_name, read_rietveld_profile, check_profile_sound),
    TORVAN_READER("fuzz_cpi", "input.cpi", profile.profile_file_name, read_cpi_profile, check_profile_sound),
    TORVAN_READER("fuzz_cry", "input.cry", crystal.cell_file_name, read_cell_file, check_cell_sound),
    TORVAN_READER("fuzz_ics", "input.ics", crystal.cell_file_name, read_icsd_cell, check_cell_sound),
    {"fuzz_spacegroups", check_space_group_file},
};

#undef TORVAN_READER

inline const ReaderEntry* find_reader(std::string_view harness) {
    for (const auto& e : kReaders)
        if (harness == e.harness) return &e;
    return nullptr;
}

inline int run_entry(const char* harness, const uint8_t* data, size_t size) {
    const ReaderEntry* e = find_reader(harness);
    if (!e) std::abort();
    if (const char* what = e->check(data, size)) {
        std::fprintf(stderr, "harness check failed: %s\n", what);
        std::abort();
    }
    return 0;
}

}  // namespace torvan::fuzz
