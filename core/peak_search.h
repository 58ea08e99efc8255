// Automatic peak search on a measured profile: peaks are the stretches where the second
// derivative of the smoothed profile is clearly negative.
//
// The pure part works on spans of the profile (element 0 is profile point 1); the rest runs
// the search panel's steps on the working data, so the window only passes the values of its
// controls and redraws.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "satellite_lines.h"

namespace torvan {

// One window of the 13-point filter: shorter profiles have no derivative and give no peaks.
constexpr int kSearchMinPoints = 13;

struct SearchParameters {
    double threshold = 0;  // least |second derivative| at the centre, percent of its largest magnitude
    double min_width = 0;  // degrees 2-theta, both limits included
    double max_width = 0;
};

// The parameters of the panel's track bars: threshold 1..100 in tenths, minimum width
// 1..50 in hundredths of a degree, maximum width 1..50 in tenths of a degree.
SearchParameters search_parameters(int threshold_position, int min_width_position, int max_width_position);

struct FoundPeak {
    double angle;      // 2-theta, degrees
    double intensity;  // of the first profile point above the angle
    bool operator==(const FoundPeak&) const = default;
};

// The profile smoothed (13 points), then its 13-point second derivative, stored as 32-bit
// floats scaled so that the largest magnitude is 100. All 0 for a flat profile, one with
// fewer than 13 points, or one with a value that is not finite. RangeError past 30000 points.
std::vector<float> scaled_second_derivative(std::span<const float> intensity);

// The 1-based index of the first point, in index order, whose angle is strictly greater
// than `two_theta`; 0 when there is none.
int first_point_above(std::span<const float> angle, double two_theta);

// The detection: at most 500 peaks, in scan order. `second_deriv` is the scaled derivative
// of the same profile; with fewer than 13 points, spans of different lengths or angles
// that do not increase from first to last point, nothing is found.
std::vector<FoundPeak> find_peaks(std::span<const float> angle, std::span<const float> intensity,
                                  std::span<const float> second_deriv, const SearchParameters& params);

// --- the search panel on the working data ---

// "Peak Search": computes the derivative of the current profile into peak_search_state,
// opens the search mode, and returns the contamination boxes proposed for the profile's
// wavelength (satellite_state as the preset leaves it). Nothing happens without a profile.
std::optional<ContaminationBoxes> prepare_peak_search();

// The derivative of the current profile, entry i - 1 for point i (for drawing it). A profile
// changed since the preparation (loaded, cropped, deleted) is prepared again first.
std::span<const float> search_second_derivative();

// "Search": records the parameters, finds the peaks of the current profile and replaces the
// whole peak list with them. When the profile's anode is known (neither empty nor "?") the
// peaks are classified with the boxes' contamination lines, satellite_state and the profile's
// doublet ratio are updated, and boxes that hold no number show "bad contamination data"
// (every type then 1); otherwise every found peak is type 1 and satellite_state 0. Returns the
// number found.
int32_t run_peak_search(const SearchParameters& params, const ContaminationBoxes& boxes);

// "Close": leaves the search mode; the found peaks stay.
void close_peak_search();

}  // namespace torvan
