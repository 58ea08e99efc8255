/*
 * Finds the peaks of the working profile from its second derivative. Two savitzky_golay passes,
 * the second run on the first's result, give that derivative, scaled so that its largest magnitude
 * is 100. find_peaks then looks for stretches where it is negative, places each edge at an
 * interpolated zero crossing, and keeps a stretch by its width and by the derivative's size near
 * its centre. peak_search_state caches the derivative together with the point count and a
 * fingerprint of the profile. prepare_peak_search runs first, run_peak_search then commits results
 * and may run many times, and close_peak_search only clears the search mode.
 */
#include "peak_search.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "errors.h"
#include "fingerprint.h"
#include "number_text.h"
#include "peak_editing.h"
#include "savitzky_golay.h"
#include "typed_values.h"
#include "user_hooks.h"
#include "working_data.h"

namespace torvan {

// Slider positions become values: positions 25, 5 and 12 give a threshold of 2.5, a minimum width
// of 0.05 and a maximum width of 1.2.
SearchParameters search_parameters(int threshold_position, int min_width_position, int max_width_position) {
    return {threshold_position * 0.1, min_width_position * 0.01, max_width_position * 0.1};
}

namespace {

// The preparation's work lists for points 1..n, element 0 unused, as the filter takes them.
// Kept between preparations, so that a new one touches no fresh memory.
struct DerivativeWork {
    // Each list has n + 1 entries so that points can be indexed from 1.
    std::vector<double> raw, smooth, second;
};

// `out` has one entry per point.
void second_derivative_into(std::span<const float> intensity, std::span<float> out, DerivativeWork& work) {
    // The check throws before `out` is touched.
    if (intensity.size() > static_cast<std::size_t>(kMaxProfilePoints))
        throw RangeError("Range check error: " + std::to_string(intensity.size()) + " profile points");
    const int n = static_cast<int>(intensity.size());
    std::fill(out.begin(), out.end(), 0.0f);
    // Below kSearchMinPoints the output stays all zero, and a search on it finds nothing.
    if (n < kSearchMinPoints) return;

    // Resizing keeps the capacity a shared DerivativeWork already has.
    for (auto* list : {&work.raw, &work.smooth, &work.second}) list->resize(intensity.size() + 1);
    std::copy(intensity.begin(), intensity.end(), work.raw.begin() + 1);
    savitzky_golay(work.raw, n, 5, 0, work.smooth);
    savitzky_golay(work.smooth, n, 5, 2, work.second);

    float m = 0;
    for (int i = 0; i < n; ++i) {
        out[i] = static_cast<float>(work.second[static_cast<std::size_t>(i) + 1]);
        // A single non-finite value zeroes the whole output rather than scaling the rest by it.
        if (!std::isfinite(out[i])) {
            std::fill(out.begin(), out.end(), 0.0f);
            return;
        }
        m = std::max(m, std::fabs(out[i]));
    }
    if (m == 0) return;  // flat: nothing to scale, nothing to find
    // If the largest magnitude is 0.4, the scale is 250 and a value of -0.2 becomes -50.
    const double scale = 100.0 / m;
    for (float& v : out) v = static_cast<float>(v * scale);
}

}  // namespace

// Uses fresh work lists on each call, unlike the cached derivative kept in peak_search_state.
std::vector<float> scaled_second_derivative(std::span<const float> intensity) {
    std::vector<float> d(intensity.size());
    DerivativeWork work;
    second_derivative_into(intensity, d, work);
    return d;
}

namespace {

// first_point_above for many queries: the first index whose angle exceeds z is the first
// whose running maximum does, and running maxima can be searched by bisection.
class FirstAbove {
public:
    // Angles 10, 12, 11, 13 give running maxima 10, 12, 12, 13. A query of 11.5 finds index 1 and
    // returns 2, and so does a linear scan for the first angle above 11.5.
    explicit FirstAbove(std::span<const float> angle) : running_max_(angle.begin(), angle.end()) {
        for (std::size_t i = 1; i < running_max_.size(); ++i)
            running_max_[i] = std::max(running_max_[i], running_max_[i - 1]);
    }
    int operator()(double z) const {
        const auto it = std::partition_point(running_max_.begin(), running_max_.end(),
                                             [z](float a) { return !(a > z); });
        // The result is 1-based, and 0 when no angle exceeds z.
        return it == running_max_.end() ? 0 : static_cast<int>(it - running_max_.begin()) + 1;
    }

private:
    std::vector<float> running_max_;
};

}  // namespace

int first_point_above(std::span<const float> angle, double two_theta) { return FirstAbove(angle)(two_theta); }

std::vector<FoundPeak> find_peaks(std::span<const float> angle, std::span<const float> intensity,
                                  std::span<const float> second_deriv, const SearchParameters& params) {
    std::vector<FoundPeak> found;
    const std::size_t size = angle.size();
    // Too few or too many points, or lengths that differ, give an empty result.
    if (size < static_cast<std::size_t>(kSearchMinPoints) || size > static_cast<std::size_t>(kMaxProfilePoints) ||
        intensity.size() != size || second_deriv.size() != size)
        return found;
    const int n = static_cast<int>(size);
    // Point i of the profile, 1-based.
    const auto a = [&](int i) { return static_cast<double>(angle[static_cast<std::size_t>(i - 1)]); };
    const auto d = [&](int i) { return static_cast<double>(second_deriv[static_cast<std::size_t>(i - 1)]); };

    // Mean point spacing: angles 10 to 30 over 1001 points give 0.02, so a minimum width of 0.05
    // needs round(2.5) = 2 points.
    const double spacing = (a(n) - a(1)) / (n - 1);
    // Also rejects a NaN spacing or a profile whose last angle is not above its first.
    if (!(spacing > 0)) return found;
    const double min_points = round_half_even(params.min_width / spacing);
    // The zero crossing of the derivative between points lo and lo + 1.
    const auto crossing = [&](int lo, double eps) {
        const double d0 = d(lo), d1 = d(lo + 1);
        // When two neighbours are nearly equal, the midpoint replaces a division by a tiny
        // difference.
        if (std::fabs(d0 - d1) < eps) return (a(lo + 1) + a(lo)) / 2;
        // Linear interpolation: d0 = 1 at 20.00 and d1 = -3 at 20.02 give (20.02 + 60.00) / 4 =
        // 20.005.
        return (d0 * a(lo + 1) - d1 * a(lo)) / (d0 - d1);
    };
    const FirstAbove first_above(angle);

    int i = 3;
    // Stops once kMaxPeaks peaks are found.
    while (i <= n - 1 && found.size() < static_cast<std::size_t>(kMaxPeaks)) {
        if (d(i) >= 0) {
            ++i;
            continue;
        }
        // On exit, j is the first point after i whose derivative is strictly positive.
        int j = i + 1;  // the stretch i..j-1, zeros included
        while (j <= n - 1 && !(d(j) > 0)) ++j;
        if (j > n - 1) break;  // still negative at point n - 1: the scan ends
        const double left = crossing(i - 1, 1e-13);
        const double right = crossing(j - 1, 1e-14);
        const double width = right - left;
        const double centre = (left + right) / 2;
        // j - i counts the points in the negative stretch, zeros included.
        if (j - i >= min_points && width >= params.min_width && width <= params.max_width) {
            // k is the first point past the centre. Both it and a margin of three points from each
            // end are needed, and the scaled derivative there must exceed the threshold.
            const int k = first_above(centre);
            if (k >= 4 && k <= n - 3 && std::fabs(d(k)) > params.threshold)
                found.push_back({centre, intensity[static_cast<std::size_t>(k - 1)]});
        }
        // Scanning resumes after the positive point that ended the stretch.
        i = j + 1;
    }
    return found;
}

namespace {

std::span<const float> profile_angles() {
    // A negative profile count is treated as an empty profile.
    return {profile.profile_angle.data(), static_cast<std::size_t>(std::max(profile.profile_count, 0))};
}
std::span<const float> profile_intensities() {
    return {profile.profile_intensity.data(), static_cast<std::size_t>(std::max(profile.profile_count, 0))};
}

// Over the point count and the bits of every angle and intensity, 32 bits a word: tells
// whether the derivative still belongs to the profile, whichever command replaced or cropped it.
uint64_t profile_fingerprint() {
    Fingerprint print;
    print.mix(static_cast<uint32_t>(profile.profile_count));
    for (const auto series : {profile_angles(), profile_intensities()})
        for (const float v : series) {
            uint32_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            print.mix(bits);
        }
    return print.value();
}

void compute_second_derivative() {
    // Kept for the whole run, so later recomputations reuse its memory.
    static DerivativeWork work;
    auto& st = peak_search_state;
    const std::span<const float> intensity = profile_intensities();
    second_derivative_into(intensity, {st.second_deriv.data(), intensity.size()}, work);
    // Count and fingerprint are recorded with the derivative, and search_second_derivative
    // compares against both of them.
    st.second_deriv_count = static_cast<int32_t>(intensity.size());
    st.second_deriv_source = profile_fingerprint();
}

// The one place a search result enters the working data.
void commit_search(const std::vector<FoundPeak>& found, const SatelliteClassification* classification) {
    for (std::size_t k = 0; k < found.size(); ++k) {
        // Peak slots are 1-based, so found[0] goes to slot 1.
        const long slot = static_cast<long>(k) + 1;
        peaks.peak_angle[slot] = found[k].angle;
        peaks.peak_intensity[slot] = found[k].intensity;
        // classification->types runs parallel to `found`, one entry per peak.
        if (classification) peak_type[slot] = classification->types[k];
    }
    peaks.peak_count = static_cast<int32_t>(found.size());
    peaks.peak_int_scale = 1;  // the profile's own intensities, never scaled as a file's peaks are
    if (classification) {
        peak_search_state.satellite_state = classification->satellite_state;
        profile.profile_ratio = classification->ratio;
    } else {
        // With no classification, the peaks are marked unclassified instead of keeping old types.
        mark_peaks_unclassified();
    }
    // Measured on the profile: the list has its radiation, not that of a file read before.
    peaks.peak_anode = profile.profile_anode;
    peaks.peak_lambda = profile.profile_lambda;
    peaks.peak_lambda1 = profile.profile_lambda1;
    peaks.peak_lambda2 = profile.profile_lambda2;
    peaks.peak_ratio = profile.profile_ratio;
}

}  // namespace

std::optional<ContaminationBoxes> prepare_peak_search() {
    // Without a profile nothing is set, and the search state stays as it was.
    if (profile.profile_count <= 0) return std::nullopt;
    BusyCursor busy;
    auto& st = peak_search_state;
    st.search_mode = true;
    // The preset chosen by the profile's anode and wavelength supplies both the satellite state
    // and the boxes returned to the caller.
    const ContaminationPreset preset = contamination_preset(profile.profile_anode.str(), profile.profile_lambda);
    st.satellite_state = preset.satellite_state;
    compute_second_derivative();
    return preset.boxes;
}

std::span<const float> search_second_derivative() {
    const auto& st = peak_search_state;
    // A cropped or replaced profile changes the count or the fingerprint, and either change
    // triggers a recomputation.
    if (st.second_deriv_count != profile.profile_count || st.second_deriv_source != profile_fingerprint())
        compute_second_derivative();
    return {st.second_deriv.data(), static_cast<std::size_t>(st.second_deriv_count)};
}

int32_t run_peak_search(const SearchParameters& params, const ContaminationBoxes& boxes) {
    BusyCursor busy;
    auto& st = peak_search_state;
    st.search_threshold = params.threshold;
    st.search_min_width = params.min_width;
    st.search_max_width = params.max_width;
    const std::vector<FoundPeak> found =
        find_peaks(profile_angles(), profile_intensities(), search_second_derivative(), params);

    const std::string& anode = profile.profile_anode.str();
    // With an empty or "?" anode, the peaks are committed unclassified.
    if (anode.empty() || anode == "?") {
        commit_search(found, nullptr);
        return peaks.peak_count;
    }
    std::vector<double> angle, intensity;
    for (const FoundPeak& p : found) {
        angle.push_back(p.angle);
        intensity.push_back(p.intensity);
    }
    const SatelliteClassification c = classify_satellites(
        angle, intensity, boxes,
        {profile.profile_lambda, profile.profile_lambda1, profile.profile_lambda2, profile.profile_ratio});
    commit_search(found, &c);
    // The error is shown after the commit, so the found peaks stay in the list.
    if (c.bad_boxes)
        show_error(c.bad_why.empty() ? std::string(kBadContaminationData)
                                     : refusal_naming_box(kBadContaminationData, c.bad_why));
    return peaks.peak_count;
}

// The cached derivative stays, and search_second_derivative reuses it while the profile is
// unchanged.
void close_peak_search() { peak_search_state.search_mode = false; }

}  // namespace torvan
