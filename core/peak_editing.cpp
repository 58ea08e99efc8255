/*
 * Edits the measured peak list in place. peaks.peak_angle, peaks.peak_intensity and the separate
 * peak_type array are 1-based parallel lists bounded by peaks.peak_count, and every add, delete,
 * sort and filter moves all three together. Added peaks take their intensity from the profile, and
 * removals close the gap by shifting later entries down.
 */
#include "peak_editing.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "angles.h"
#include "cell_math.h"
#include "plot_frame.h"

namespace torvan {

void move_peak_entry(long to, long from) {
    peaks.peak_angle[to] = peaks.peak_angle[from];
    peaks.peak_intensity[to] = peaks.peak_intensity[from];
    peak_type[to] = peak_type[from];
}

// Returns a 1-based position in the 0-based span: for angles {10, 20, 30}, 25 gives 2 (the point
// at 20), 5 gives 1, and 30 or 35 gives 3.
int point_at_or_below(std::span<const float> angle, double two_theta) {
    const int n = static_cast<int>(angle.size());
    if (n == 0) return 0;
    for (int i = 1; i < n; ++i)
        if (angle[i - 1] <= two_theta && two_theta < angle[i]) return i;
    return two_theta < angle[0] ? 1 : n;
}

AddPeak add_peak(double two_theta) {
    // The full-list check comes first, so a full list reports too_many even for an angle that
    // would be refused.
    if (peaks.peak_count >= kMaxPeaks) return AddPeak::too_many;
    const int n = std::min(profile.profile_count, kMaxProfilePoints);
    if (!std::isfinite(two_theta) || n <= 0) return AddPeak::refused;
    for (int j = 1; j <= peaks.peak_count; ++j)
        if (std::fabs(peaks.peak_angle[j] - two_theta) < kSamePeak) return AddPeak::already_there;
    // The profile is limited to its first kMaxProfilePoints points.
    const int k = point_at_or_below({profile.profile_angle.data(), static_cast<std::size_t>(n)}, two_theta);
    const long slot = peaks.peak_count + 1;
    peaks.peak_angle[slot] = two_theta;
    peaks.peak_intensity[slot] = profile.profile_intensity[k];
    peak_type[slot] = 1;
    peaks.peak_count = static_cast<int32_t>(slot);
    return AddPeak::added;
}

bool delete_peak(int i) {
    if (i < 1 || i > peaks.peak_count) return false;
    // The old last slot keeps its copy beyond the new count.
    for (long j = i; j < peaks.peak_count; ++j) move_peak_entry(j, j + 1);
    --peaks.peak_count;
    return true;
}

int peak_at_column(const PlotFrame& frame, int column) {
    for (int i = 1; i <= peaks.peak_count; ++i) {
        // Each angle goes through frame.display into the picture's units; only the x of the screen
        // point is compared.
        const int px = frame.to_screen(frame.display(peaks.peak_angle[i]), 0).x;
        if (std::abs(px - column) < 4) return i;
    }
    return 0;
}

void sort_peaks_by_angle() {
    const int n = peaks.peak_count;
    // Every refill sorts: a list in order already is left as the exchange sort would leave it.
    if (n < 2 || std::is_sorted(&peaks.peak_angle[1], &peaks.peak_angle[n] + 1)) return;
    for (int i = 1; i < n; ++i)
        for (int j = i + 1; j <= n; ++j)
            if (peaks.peak_angle[i] > peaks.peak_angle[j]) {
                std::swap(peaks.peak_angle[i], peaks.peak_angle[j]);
                std::swap(peaks.peak_intensity[i], peaks.peak_intensity[j]);
                std::swap(peak_type[i], peak_type[j]);
            }
}

int keep_peak_types(const std::array<bool, 5>& keep) {
    int kept = 0;
    for (long i = 1; i <= peaks.peak_count; ++i) {
        const int32_t t = peak_type[i];
        // kept never exceeds i, so each copy lands on a place already read; types outside 1..5 are
        // dropped.
        if (t >= 1 && t <= 5 && keep[static_cast<std::size_t>(t - 1)]) move_peak_entry(++kept, i);
    }
    peaks.peak_count = kept;
    return kept;
}

void mark_peaks_unclassified() {
    for (long i = 1; i <= peaks.peak_count; ++i) peak_type[i] = 1;
    peak_search_state.satellite_state = 0;
}

bool d_spacing(double two_theta, double lambda, double& d) {
    d = bragg_d(two_theta, lambda, kTwoThetaPerRadPeaks);
    return std::isfinite(d);
}

}  // namespace torvan
