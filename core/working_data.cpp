#include "working_data.h"

#include <cmath>

namespace torvan {

TWorkValues work_values;
TCrystal crystal;
TSelection selection;
TCalcReflections calc_refl;
TProfile profile;
TPeakList peaks;
TRefineState refine_state;
TMarks marks;
List1<int16_t, kDllTitleWords> dll_title;
List1<int32_t, kMaxPeaks> peak_type;
TPeakSearch peak_search_state;
float norm_int_max = 0;
float norm_int_min = 0;
float plot_xmin = 0;
float plot_xmax = 0;

const TAnodeRow& anode_row(int row) {
    if (row < 1 || row > static_cast<int>(anode_table.size()))
        throw RangeError("Range check error: anode row " + std::to_string(row));
    return anode_table[static_cast<std::size_t>(row - 1)];
}

const TAnodeRow* find_anode_by_code(std::string_view code) {
    for (const auto& r : anode_table)
        if (r.code == code) return &r;
    return nullptr;
}

const TAnodeRow* find_anode_by_mean(double lambda, double tolerance) {
    for (const auto& r : anode_table)
        if (std::fabs(r.kalpha_mean - lambda) < tolerance) return &r;
    return nullptr;
}

void reset_working_data() {
    work_values = {};
    crystal = {};
    selection = {};
    calc_refl = {};
    profile = {};
    peaks = {};
    refine_state = {};
    marks = {};
    dll_title.fill(0);
    peak_type.fill(0);
    peak_search_state = {};
    norm_int_max = norm_int_min = plot_xmin = plot_xmax = 0;
}

void erase_all_data() {
    peaks.peak_count = 0;
    profile.profile_count = 0;
    calc_refl.calc_count = 0;
    selection.sel_count = 0;
    work_values.work_lambda = 0;
    peaks.peak_lambda = peaks.peak_lambda1 = peaks.peak_lambda2 = 0;
    profile.profile_lambda = profile.profile_lambda1 = profile.profile_lambda2 = 0;
    work_values.angle_min = work_values.angle_max = 0;
    work_values.full_angle_min = work_values.full_angle_max = 0;
    profile.profile_anode.clear();
    peaks.peak_anode.clear();
    profile.profile_file_name.clear();
    peaks.peak_file_name.clear();
    crystal.cell_file_name.clear();
}

void erase_peak_data() {
    peaks.peak_count = 0;
    peaks.peak_lambda = peaks.peak_lambda1 = peaks.peak_lambda2 = 0;
    peaks.peak_ratio = 0;
    selection.sel_count = 0;
    peaks.peak_anode.clear();
    peaks.peak_file_name.clear();
}

void erase_profile_data() {
    profile.profile_count = 0;
    profile.profile_lambda = profile.profile_lambda1 = profile.profile_lambda2 = 0;
    profile.profile_ratio = 0;
    profile.profile_anode.clear();
    profile.profile_file_name.clear();
}

void erase_cell_data() {
    calc_refl.calc_count = 0;
    selection.sel_count = 0;
    crystal.cell_file_name.clear();
}

}  // namespace torvan
