/*
 * Applies a new 2-theta range to the global profile and peak list. apply_new_range sets the
 * working and full limits, reads each file again through the reader that reading_kind picks, puts
 * back the radiation fields confirmed at loading, then crops with crop_profile and crop_peaks. An
 * Undo snapshot of working_data is written back on any refusal or exception. The peak list is read
 * again only while peak_list_print still equals the fingerprint stored by mark_peaks_as_file, so
 * an edited or searched list is only cropped. range_loses_peaks lets a caller ask, before applying
 * a range, whether peaks would be lost for good.
 */
#include "angle_range.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "errors.h"
#include "fingerprint.h"
#include "number_text.h"
#include "peak_editing.h"

namespace torvan {
namespace {

// Gives nullptr for an empty name, for no format, or for a format whose read variant holds another
// alternative than Reader.
template <typename Reader>
Reader reader_for(FileKind kind, const std::string& file_name, int file_kind) {
    if (file_name.empty()) return nullptr;
    const FileFormat* f = open_format(kind, reading_kind(kind, file_name, file_kind));
    const Reader* r = f ? std::get_if<Reader>(&f->read) : nullptr;
    return r ? *r : nullptr;
}

// The five fields of a radiation record (anode, mean, K-alpha1, K-alpha2, ratio): assigning a
// copy of them puts a saved record back.
auto radiation_of(TProfile& p) {
    return std::tie(p.profile_anode, p.profile_lambda, p.profile_lambda1, p.profile_lambda2, p.profile_ratio);
}
auto radiation_of(TPeakList& p) {
    return std::tie(p.peak_anode, p.peak_lambda, p.peak_lambda1, p.peak_lambda2, p.peak_ratio);
}
using RadiationFields = std::tuple<ShortText<2>, double, double, double, double>;

// Guards the 1-based arrays before any loop indexes them.
void check_count(int n, int capacity, const char* what) {
    if (n < 0 || n > capacity) throw RangeError(std::string("Range check error: ") + what + " " + std::to_string(n));
}

// Puts the working data back as they were unless the new range is taken, whatever ends it.
class Undo {
public:
    // Copies all of working_data at construction; the destructor writes it back unless keep() ran,
    // so early returns and exceptions are undone alike.
    Undo() : before_(std::make_unique<TWorkingData>(working_data)) {}
    ~Undo() {
        if (before_) working_data = *before_;
    }
    Undo(const Undo&) = delete;
    Undo& operator=(const Undo&) = delete;
    void keep() { before_.reset(); }

private:
    std::unique_ptr<TWorkingData> before_;
};

}  // namespace

std::optional<double> read_range_box(std::string_view text, bool theta) {
    double v = 0;
    if (convert_real(text, v) != 0) return std::nullopt;
    // Doubling comes before the finiteness check, so a theta like 1e308 that doubles to infinity
    // is refused too.
    if (theta) v *= 2;
    if (!std::isfinite(v)) return std::nullopt;  // also a theta angle too large to double
    return v;
}

ProfileReader profile_reader_for(const std::string& file_name, int file_kind) {
    return reader_for<ProfileReader>(FileKind::profile, file_name, file_kind);
}

PeakReader peak_reader_for(const std::string& file_name, int file_kind) {
    return reader_for<PeakReader>(FileKind::peak_list, file_name, file_kind);
}

int crop_profile() {
    TProfile& p = profile;
    const int n = p.profile_count;
    check_count(n, kMaxProfilePoints, "profile count");
    const double lo = work_values.angle_min, hi = work_values.angle_max;
    // Starting far below zero lets any kept intensity, even a negative one, become top.
    float top = -10000.0f;
    int k = 0;
    for (int i = 1; i <= n; ++i) {
        if (p.profile_angle[i] < lo) continue;
        // Stopping here relies on the points rising in angle.
        if (p.profile_angle[i] > hi) break;  // the profile rises in angle
        ++k;
        p.profile_angle[k] = p.profile_angle[i];
        p.profile_intensity[k] = p.profile_intensity[i];
        top = std::max(top, p.profile_intensity[k]);
    }
    p.profile_count = k;
    // Nothing positive kept: no scale to rescale by (an all-zero stretch stays zero).
    if (k == 0 || !(top > 0)) return k;
    // Example: top 50 gives factor 2, so that point shows 100, and the span int_max - int_min
    // halves, so the point still maps to the same raw count.
    const double factor = 100.0 / top;
    for (int i = 1; i <= k; ++i) p.profile_intensity[i] = static_cast<float>(factor * p.profile_intensity[i]);
    p.profile_int_max = p.profile_int_min + (p.profile_int_max - p.profile_int_min) * top / 100.0;
    return k;
}

int crop_peaks() {
    TPeakList& p = peaks;
    const int n = p.peak_count;
    check_count(n, kMaxPeaks, "peak count");
    const double lo = work_values.angle_min, hi = work_values.angle_max;
    int k = 0;
    for (int i = 1; i <= n; ++i) {
        if (p.peak_angle[i] < lo) continue;
        if (p.peak_angle[i] > hi) break;
        // Moves entry i down to slot k; since k never passes i, no entry still to be read is
        // overwritten.
        move_peak_entry(++k, i);
    }
    p.peak_count = k;
    return k;
}

uint64_t peak_list_print() {
    const int n = peaks.peak_count;
    check_count(n, kMaxPeaks, "peak count");
    std::vector<std::pair<double, double>> entries;
    entries.reserve(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) entries.emplace_back(peaks.peak_angle[i], peaks.peak_intensity[i]);
    // Sorting makes the print independent of the list's order; pairs sort by angle, then
    // intensity.
    std::sort(entries.begin(), entries.end());
    // Over the count and the bits of every entry.
    Fingerprint print;
    print.mix(static_cast<uint64_t>(n));
    for (const auto& [angle, intensity] : entries) {
        // bit_cast takes the exact bits, so any change of value, even 0.0 to -0.0, changes the
        // print.
        print.mix(std::bit_cast<uint64_t>(angle));
        print.mix(std::bit_cast<uint64_t>(intensity));
    }
    return print.value();
}

void mark_peaks_as_file() { peaks.peak_file_print = peak_list_print(); }

bool peaks_are_file() { return !peaks.peak_file_name.empty() && peaks.peak_file_print == peak_list_print(); }

namespace {

// The reader that gives the peak list back from its file: none when the list is no longer the
// file's (typed, edited or searched) or no reader takes that file.
PeakReader peak_file_rereader() {
    return peaks_are_file() ? peak_reader_for(peaks.peak_file_name, peaks.peak_file_kind) : nullptr;
}

}  // namespace

bool range_loses_peaks(const NewRange& range) {
    // A range that apply_new_range would refuse drops nothing.
    if (!(range.min < range.max)) return false;
    const int n = peaks.peak_count;
    check_count(n, kMaxPeaks, "peak count");
    // A list its file gives back loses nothing for good.
    if (peak_file_rereader()) return false;
    for (int i = 1; i <= n; ++i)
        if (peaks.peak_angle[i] < range.min || peaks.peak_angle[i] > range.max) return true;
    return false;
}

std::optional<Refusal> apply_new_range(const NewRange& range) {
    if (!(range.min < range.max)) return Refusal{range_msg::kNotIncreasing};
    Undo undo;
    work_values.angle_min = work_values.full_angle_min = range.min;
    work_values.angle_max = work_values.full_angle_max = range.max;
    if (range.profile_shows_range) {
        profile.profile_angle_min = range.min;
        profile.profile_angle_max = range.max;
    }
    if (profile.profile_count > 0) {
        // commit_profile_file may replace the radiation fields from the file; the saved copy is
        // assigned back after the read.
        const RadiationFields confirmed = radiation_of(profile);
        if (const ProfileReader read = profile_reader_for(profile.profile_file_name, profile.profile_file_kind))
            commit_profile_file(read_file(profile.profile_file_name, read));
        radiation_of(profile) = confirmed;
        // Returning a refusal here leaves Undo to restore the working data.
        if (crop_profile() == 0) return Refusal{range_msg::kNoProfilePoint};
        if (profile.profile_count > range.max_profile_points)
            return Refusal{"More than " + std::to_string(range.max_profile_points) +
                           " points of the pattern lie in this angle range!"};
    }
    if (peaks.peak_count > 0) {
        // Asked before the read and the crop change the list and so its print; a list that was the
        // file's is marked again once cropped.
        const bool from_file = peaks_are_file();
        const RadiationFields confirmed = radiation_of(peaks);
        if (const PeakReader read = peak_file_rereader())
            if (commit_peak_file(read_file(peaks.peak_file_name, read))) mark_peaks_unclassified();
        radiation_of(peaks) = confirmed;
        if (crop_peaks() == 0) return Refusal{range_msg::kNoPeak};
        if (from_file) mark_peaks_as_file();
    }
    // Reached only after every check passes: the new range stays.
    undo.keep();
    return std::nullopt;
}

}  // namespace torvan
