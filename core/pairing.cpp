/*
 * Keeps the list of measured–calculated pairs in `selection`, five parallel 1-based lists (h, k,
 * l, measured and calculated 2-theta) that every change edits together. auto_select clears the
 * list and pairs each peak in range, and diagram_click adds or removes one pair per click. Both
 * read the tolerance box before pairing and sort the list after adding. Nearest-partner searches
 * scan the whole peak or reflection list linearly. retype_pair, pair_with_nearest_lines and
 * pair_by_indices only rewrite existing pairs, never adding or removing any.
 */
#include "pairing.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "angles.h"
#include "errors.h"
#include "number_text.h"
#include "user_hooks.h"
#include "working_data.h"

namespace torvan {
namespace {

// A partner 1000 degrees or more away is never found, and the search then returns 0.
constexpr double kNoneYet = 1000.0;  // start distance of every nearest-partner search
constexpr int kUnderClick = 4;       // an element is under the click within 3 pixels

// Exchanges two whole pairs across all five lists, so a sort never separates a pair's indices from
// its angles.
void swap_pairs(int i, int j) {
    auto& s = selection;
    std::swap(s.sel_h[i], s.sel_h[j]);
    std::swap(s.sel_k[i], s.sel_k[j]);
    std::swap(s.sel_l[i], s.sel_l[j]);
    std::swap(s.sel_obs_2theta[i], s.sel_obs_2theta[j]);
    std::swap(s.sel_calc_2theta[i], s.sel_calc_2theta[j]);
}

// The search of nearest_reflection over the measured peaks.
int nearest_peak(double two_theta, double& distance) {
    // Strict < keeps the lowest index on a tie; best stays 0 when no peak lies within 1000
    // degrees.
    int best = 0;
    distance = kNoneYet;
    for (int i = 1; i <= peaks.peak_count; ++i) {
        const double d = std::fabs(two_theta - peaks.peak_angle[i]);
        if (d < distance) {
            distance = d;
            best = i;
        }
    }
    return best;
}

// Compares indices only: any pair holding the same h k l as reflection `calc` blocks it.
bool already_paired(int calc) {
    const auto& s = selection;
    for (int p = 1; p <= s.sel_count; ++p)
        if (s.sel_h[p] == calc_refl.calc_h[calc] && s.sel_k[p] == calc_refl.calc_k[calc] &&
            s.sel_l[p] == calc_refl.calc_l[calc])
            return true;
    return false;
}

// Appends the pair (peak, calc); refused with a message when the list is full.
bool add_pair(int peak, int calc) {
    auto& s = selection;
    if (s.sel_count >= kMaxSelected) {
        show_error(std::string(kSelectionFull));
        return false;
    }
    // The measured angle is narrowed to float when stored.
    const int n = ++s.sel_count;
    s.sel_h[n] = calc_refl.calc_h[calc];
    s.sel_k[n] = calc_refl.calc_k[calc];
    s.sel_l[n] = calc_refl.calc_l[calc];
    s.sel_calc_2theta[n] = calc_refl.calc_2theta[calc];
    s.sel_obs_2theta[n] = static_cast<float>(peaks.peak_angle[peak]);
    return true;
}

// The angle is first converted to the picture's units (theta when c.theta is set), then its pixel
// column is compared with the click's x.
bool under_click(const DiagramClick& c, double two_theta) {
    const double shown = shown_angle(two_theta, c.theta);
    return std::abs(c.x - c.column(shown)) < kUnderClick;
}

void unpick(const DiagramClick& c, ClickResult& result) {
    auto& s = selection;
    for (int p = 1; p <= s.sel_count; ++p) {
        if (!under_click(c, s.sel_obs_2theta[p])) continue;
        // Every later pair moves down one place; the old last slot keeps its values past
        // sel_count. The return after the first match means one click removes one pair.
        for (int q = p; q < s.sel_count; ++q) {
            s.sel_h[q] = s.sel_h[q + 1];
            s.sel_k[q] = s.sel_k[q + 1];
            s.sel_l[q] = s.sel_l[q + 1];
            s.sel_obs_2theta[q] = s.sel_obs_2theta[q + 1];
            s.sel_calc_2theta[q] = s.sel_calc_2theta[q + 1];
        }
        --s.sel_count;
        result = ClickResult::unpicked;
        return;
    }
}

// Below the axis: the calculated reflections under the click, each with its nearest peak.
void pick_calculated(const DiagramClick& c) {
    int last_partner = 0;
    // Example: reflections 3 and 4 lie under the click, 3's nearest peak 7 is outside the
    // tolerance and 4's nearest peak 8 is within it: pair (8, 4) is added, marked_calc becomes 4
    // and marked_peak 8.
    for (int j = 1; j <= calc_refl.calc_count; ++j) {
        if (!under_click(c, calc_refl.calc_2theta[j])) continue;
        double distance = 0;
        const int i = nearest_peak(calc_refl.calc_2theta[j], distance);
        // last_partner follows every element tried, even a refused one, so marked_peak can move
        // although nothing was paired.
        last_partner = i;
        if (i == 0 || distance > work_values.angle_tolerance || already_paired(j)) continue;
        if (add_pair(i, j)) marks.marked_calc = j;
        // The loop stops at the first candidate that reaches add_pair, whether it was added or
        // refused by a full list.
        break;
    }
    if (last_partner > 0) marks.marked_peak = last_partner;
}

// Above the axis: the measured peaks under the click, each with its nearest reflection.
void pick_measured(const DiagramClick& c) {
    // Mirrors pick_calculated with the roles exchanged: marked_peak follows a successful pair and
    // marked_calc the last reflection tried.
    int last_partner = 0;
    for (int i = 1; i <= peaks.peak_count; ++i) {
        if (!under_click(c, peaks.peak_angle[i])) continue;
        double distance = 0;
        const int j = nearest_reflection(peaks.peak_angle[i], distance);
        last_partner = j;
        if (j == 0 || distance > work_values.angle_tolerance || already_paired(j)) continue;
        if (add_pair(i, j)) marks.marked_peak = i;
        break;
    }
    if (last_partner > 0) marks.marked_calc = last_partner;
}

}  // namespace

int nearest_reflection(double two_theta, double& distance) {
    int best = 0;
    distance = kNoneYet;
    for (int j = 1; j <= calc_refl.calc_count; ++j) {
        // Calculated angles are widened to double before the difference.
        const double d = std::fabs(two_theta - static_cast<double>(calc_refl.calc_2theta[j]));
        if (d < distance) {
            distance = d;
            best = j;
        }
    }
    return best;
}

void sort_selection() {
    // At most 500 pairs: the exchange sort itself is fast enough and gives its own order of ties.
    const int n = selection.sel_count;
    // Ties can reverse: equal angles 3a, 3b followed by 1 end as 1, 3b, 3a, because 3a is swapped
    // with 1 while 3b stays.
    for (int i = 1; i < n; ++i)
        for (int j = i + 1; j <= n; ++j)
            if (selection.sel_obs_2theta[i] > selection.sel_obs_2theta[j]) swap_pairs(i, j);
}

bool read_tolerance(std::string_view text, bool theta) {
    double value = 0;
    // A theta tolerance past half the largest real has no 2-theta value.
    if (convert_real(text, value) != 0 || !std::isfinite(stored_angle(value, theta))) {
        show_error(std::string(kToleranceError));
        return false;
    }
    // Written only after the whole text converted and the stored 2-theta value is finite.
    work_values.angle_tolerance = stored_angle(value, theta);
    return true;
}

bool auto_select(std::string_view tolerance_text, bool theta) {
    if (!read_tolerance(tolerance_text, theta)) return false;
    // Cleared only once the tolerance is accepted, so a refused text keeps the old pairs.
    selection.sel_count = 0;
    for (int i = 1; i <= peaks.peak_count; ++i) {
        const double angle = peaks.peak_angle[i];
        // Peaks outside angle_min..angle_max stay unpaired.
        if (angle < work_values.angle_min || angle > work_values.angle_max) continue;
        double distance = 0;
        const int j = nearest_reflection(angle, distance);
        if (j == 0 || distance > work_values.angle_tolerance) continue;
        // One pair per peak: the list cannot outgrow the peak list.
        add_pair(i, j);
        marks.marked_peak = i;
    }
    sort_selection();
    return true;
}

ClickResult diagram_click(const DiagramClick& c, bool selection_page, std::string_view tolerance_text) {
    if (peaks.peak_count == 0 || calc_refl.calc_count == 0 || !selection_page) return ClickResult::nothing;
    ClickResult result = ClickResult::nothing;
    switch (c.button) {
    case MouseButton::middle:
        break;
    case MouseButton::right:
        unpick(c, result);
        break;
    case MouseButton::left:
        // A refused tolerance leaves result as nothing and skips the sort.
        if (!read_tolerance(tolerance_text, c.theta)) break;
        result = ClickResult::picked;
        // Screen rows grow downward, so a larger y lies below the axis, on the calculated side.
        if (c.y > c.axis_row)
            pick_calculated(c);
        else if (c.y < c.axis_row)
            pick_measured(c);
        else
            result = ClickResult::on_axis;
        // add_pair appends at the end, so the list is sorted again after each pick; an on-axis
        // click sorts an unchanged list.
        sort_selection();
        break;
    }
    return result;
}

int find_calc_reflection(int32_t h, int32_t k, int32_t l) {
    for (int j = 1; j <= calc_refl.calc_count; ++j)
        if (calc_refl.calc_h[j] == h && calc_refl.calc_k[j] == k && calc_refl.calc_l[j] == l) return j;
    return 0;
}

bool retype_pair(int pair, std::string_view text) {
    // An index outside the list throws, while an unknown h k l only returns false.
    if (pair < 1 || pair > selection.sel_count)
        throw RangeError("Range check error: pair " + std::to_string(pair) + " outside 1.." +
                         std::to_string(selection.sel_count));
    int32_t h = 0, k = 0, l = 0;
    // Unreadable tokens are not reported: a token without leading digits reads as 0, so "a b c"
    // looks for 0 0 0.
    read_hkl_text(text, h, k, l);
    const int j = find_calc_reflection(h, k, l);
    if (j == 0) return false;
    // The measured angle stays; only the indices and the calculated angle change.
    selection.sel_h[pair] = calc_refl.calc_h[j];
    selection.sel_k[pair] = calc_refl.calc_k[j];
    selection.sel_l[pair] = calc_refl.calc_l[j];
    selection.sel_calc_2theta[pair] = calc_refl.calc_2theta[j];
    return true;
}

void pair_with_nearest_lines() {
    for (long i = 1; i <= selection.sel_count; ++i) {
        double distance = 0;
        const int nearest = nearest_reflection(selection.sel_obs_2theta[i], distance);
        // The indices stay, so a pair can hold the angle of a reflection with other indices.
        if (nearest > 0) selection.sel_calc_2theta[i] = calc_refl.calc_2theta[nearest];
    }
}

void pair_by_indices() {
    for (long i = 1; i <= selection.sel_count; ++i) {
        const int j = find_calc_reflection(selection.sel_h[i], selection.sel_k[i], selection.sel_l[i]);
        if (j > 0) selection.sel_calc_2theta[i] = calc_refl.calc_2theta[j];
    }
}

}  // namespace torvan
