/*
 * Defines the single working-data instance, the lookups in the anode table, and the resets behind
 * start-up and the Erase menu. The erase routines clear their group's counts, wavelengths, anodes
 * and file names but leave the list contents as they are; the zeroed counts are what hide the old
 * entries.
 */
#include "working_data.h"

#include <cmath>
#include <filesystem>
#include <iterator>
#include <system_error>

namespace torvan {

TWorkingData working_data;

const TAnodeRow& anode_row(int row) {
    // Rows are 1-based, so row 1 is anode_table[0], which is Mo.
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

std::string_view philips_anode(unsigned code) {
    static constexpr std::string_view names[] = {"Cu", "Mo", "Co", "Fe", "Cr"};
    // Codes 0 to 4 follow the Philips order, so 1 gives Mo; any larger code gives an empty view.
    return code < std::size(names) ? names[code] : std::string_view();
}

void reset_working_data() {
    // Value-initialising the aggregate clears every group before the start-up values below are set
    // again.
    working_data = {};
    // The windows' creation: the main window takes the current directory as the start
    // directory and the constant zero shift, the Diagram the pairing tolerance and no
    // highlighted reflection; the main window's activation highlights no pair.
    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    // When current_path fails, start_dir stays empty and the reset goes on without throwing.
    if (!ec) work_values.start_dir = cwd.string();
    refine_state.zero_model = 1;
    work_values.angle_tolerance = 0.1;
    // -1 means that no entry is highlighted.
    marks.marked_peak = marks.marked_calc = marks.marked_sel = -1;
}

void erase_all_data() {
    peaks.peak_count = 0;
    profile.profile_count = 0;
    calc_refl.calc_count = 0;
    selection.sel_count = 0;
    // Only erasing everything clears the working wavelength; erasing one group leaves it as it
    // was.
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
    // The selection holds observed and calculated angles, so erasing the peaks, like erasing the
    // cell, clears its count.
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
