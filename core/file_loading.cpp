/*
 * Puts a peak list or profile its reader accepted into the working data. take_peak_file and
 * take_profile follow one order: take the user's or the file's radiation, complete it from
 * anode_table, refuse a non-finite one, compare its mean with the other kind's through
 * wavelength_agrees, then write back, commit and name the file. When nothing of the other kind is
 * loaded, its wavelength reads 0 and adopt_range makes the new data's wavelength and range the
 * working ones. forget_peak_list and forget_profile zero what those wavelength readers check.
 */
#include "file_loading.h"

#include <cmath>
#include <filesystem>
#include <utility>

#include "ascii_case.h"
#include "errors.h"
#include "peak_editing.h"
#include "text_scan.h"
#include "user_hooks.h"

namespace torvan {
namespace {

// Data of a wavelength within this of 0.01 angstrom of the other's still agrees: the
// wavelengths come as decimals, so a difference of exactly 0.01 is off by a rounding.
constexpr double kAgreement = 0.01 + 1e-9;

// The mean of two finite wavelengths can still overflow, or divide by a ratio of -1.
bool radiation_is_finite(const Radiation& r) {
    return std::isfinite(r.lambda) && std::isfinite(r.lambda1) && std::isfinite(r.lambda2) && std::isfinite(r.ratio);
}

// The current and the full range both become the new data's, so no narrower range left from
// earlier data survives.
void adopt_range(double lambda, double from, double to) {
    work_values.work_lambda = lambda;
    work_values.angle_min = work_values.full_angle_min = from;
    work_values.angle_max = work_values.full_angle_max = to;
}

}  // namespace

void complete_radiation(RadiationRecord& record, double tolerance) {
    Radiation& r = record.radiation;
    // A ratio that is not positive is no ratio (a negative one would pass every intensity
    // test of the K-alpha doublet): completed as a missing one is.
    if (!(r.ratio > 0)) r.ratio = 0;
    // A matching row overwrites both K-alpha lines, even a K-alpha1 the file gave; with no anode
    // named, only a missing K-alpha1 starts the search.
    if (r.lambda1 == 0 || (r.lambda2 == 0 && !record.anode.empty())) {
        for (const TAnodeRow& row : anode_table) {
            if (!equal_ignoring_ascii_case(record.anode, row.code)) continue;
            r.lambda1 = row.kalpha1;
            r.lambda2 = row.kalpha2;
            if (r.ratio == 0) r.ratio = 0.5;
            break;
        }
    }
    // A mean the record already has is kept. With K-alpha1 still 0, no mean is made, and an anode
    // not named becomes "?" below.
    if (r.lambda == 0 && r.lambda1 > 0) r.lambda = mean_kalpha(r.lambda1, r.lambda2, r.ratio);
    record.anode = std::string(trim_blanks(record.anode).substr(0, 2));
    if (record.anode.empty() || record.anode == "?") {
        // The tolerance is 0.005 for peaks and 0.01 for profiles.
        const TAnodeRow* row = r.lambda > 0 ? find_anode_by_mean(r.lambda, tolerance) : nullptr;
        record.anode = row ? std::string(row->code) : "?";
    }
    // Reached when no row matched: a file ratio of -1, zeroed above, ends as 0.5.
    if (r.ratio == 0) r.ratio = 0.5;
}

int peak_kind_from_name(std::string_view path, int kind) { return reading_kind(FileKind::peak_list, path, kind); }

int profile_kind_from_name(std::string_view path, int kind) { return reading_kind(FileKind::profile, path, kind); }

const FileFormat& peak_file_format(int kind) { return menu_format(FileKind::peak_list, kind); }
const FileFormat& profile_file_format(int kind) { return menu_format(FileKind::profile, kind); }

bool peak_kind_needs_radiation(int kind) {
    const FileFormat* f = open_format(FileKind::peak_list, kind);
    return f && !f->gives_wavelength;
}

// Only the count decides, so a list emptied by forget_peak_list constrains nothing.
double loaded_peak_lambda() { return peaks.peak_count > 0 ? peaks.peak_lambda : 0.0; }

double loaded_profile_lambda() {
    // A profile without its file's name is none (its points are never drawn).
    return profile.profile_count > 0 && !profile.profile_file_name.empty() ? profile.profile_lambda : 0.0;
}

// Example: 1.5406 against 1.5506 differs by 0.01 plus a rounding far under 1e-9, and agrees;
// against 1.5606 it is refused.
bool wavelength_agrees(double other, double lambda) { return other == 0 || std::fabs(other - lambda) <= kAgreement; }

Taken take_peak_file(ReadResult<PeakFileData> read, const std::string& path, int kind, const RadiationRecord* given) {
    if (!read) {
        show_error(read.refusal());
        return Taken::nothing;
    }
    PeakFileData& f = read.value();
    RadiationRecord record;
    if (given) {
        record = *given;
    } else {
        record.anode = f.anode.value_or("");
        record.radiation = f.radiation.value_or(Radiation{});
    }
    complete_radiation(record, kPeakAnodeTolerance);
    if (!radiation_is_finite(record.radiation)) {
        show_error(kNoMeanWavelength);
        return Taken::nothing;
    }
    const double other = loaded_profile_lambda();
    if (!wavelength_agrees(other, record.radiation.lambda)) {
        show_error(kWavelengthDiffers);
        return Taken::nothing;
    }
    // Written back before read is moved into the commit, so the list keeps the completed anode and
    // wavelengths.
    f.anode = record.anode;
    f.radiation = record.radiation;
    commit_peak_file(std::move(read));
    mark_peaks_unclassified();
    peaks.peak_file_name = path;
    peaks.peak_file_kind = kind;
    selection.sel_count = 0;
    // Read after the commit, so the adopted values are the new list's.
    if (other == 0) adopt_range(peaks.peak_lambda, peaks.peak_angle_min, peaks.peak_angle_max);
    // Applied when joining too, so a negative low angle is raised to 0.
    if (work_values.angle_min < 0) work_values.angle_min = 0;
    return other == 0 ? Taken::adopted : Taken::joined;
}

Taken take_profile(ProfileData& read, const std::string& path, const RadiationRecord* given, bool replaces_peaks) {
    RadiationRecord record = given ? *given : RadiationRecord{read.anode, read.radiation};
    complete_radiation(record, kProfileAnodeTolerance);
    if (!radiation_is_finite(record.radiation)) {
        show_error(kNoMeanWavelength);
        return Taken::nothing;
    }
    // With replaces_peaks, the list about to be emptied is not compared, and the profile adopts.
    const double other = replaces_peaks ? 0.0 : loaded_peak_lambda();
    if (!wavelength_agrees(other, record.radiation.lambda)) {
        show_error(kWavelengthDiffers);
        return Taken::nothing;
    }
    if (given) read.anode_row = nullptr;  // the wavelengths the user gave stand
    read.anode = record.anode;
    read.radiation = record.radiation;
    // Emptied only after both checks have passed, so a refused profile leaves the list loaded.
    if (replaces_peaks) forget_peak_list();
    const int32_t kind = read.kind;
    commit_profile_file(ReadResult<ProfileData>(std::move(read)));
    profile.profile_file_name = path;
    profile.profile_file_kind = kind;
    if (other == 0) adopt_range(profile.profile_lambda, profile.profile_angle_min, profile.profile_angle_max);
    return other == 0 ? Taken::adopted : Taken::joined;
}

void forget_peak_list() {
    peaks.peak_count = 0;
    peaks.peak_anode.clear();
    peaks.peak_lambda = peaks.peak_lambda1 = peaks.peak_lambda2 = peaks.peak_ratio = 0;
}

void forget_profile() {
    profile.profile_count = 0;
    profile.profile_file_name.clear();
    profile.profile_anode.clear();
    profile.profile_lambda = profile.profile_lambda1 = profile.profile_lambda2 = profile.profile_ratio = 0;
}

}  // namespace torvan
