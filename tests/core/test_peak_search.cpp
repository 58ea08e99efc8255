// The peak search: the detection on hand-made second derivatives, the derivative itself on
// hand-computed values, and the search panel's steps on the working data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "peak_search.h"
#include "test_support.h"
#include "working_data.h"

namespace torvan::test {
namespace {

// ---------------------------------------------------------------- detection, derivative given

// Twenty points 0.125 degree apart (point i at 0.125 i), intensity 10 i, and a derivative of
// +1 everywhere except where `negative` says.
struct HandProfile {
    std::vector<float> angle, intensity, d;
    explicit HandProfile(int n = 20) {
        for (int i = 1; i <= n; ++i) {
            angle.push_back(0.125f * static_cast<float>(i));
            intensity.push_back(10.0f * static_cast<float>(i));
            d.push_back(1.0f);
        }
    }
    float& at(int i) { return d[static_cast<std::size_t>(i - 1)]; }
    std::vector<FoundPeak> find(double threshold, double min_width, double max_width) const {
        return find_peaks(angle, intensity, d, {threshold, min_width, max_width});
    }
};

// The stretch 8..11 with -5 at point 9: edges at 0.9375 and 1.4375, width 0.5, centre
// 1.1875, first point above it 10 (|d| = 1 there), and 4 points, what 0.5 degree needs.
HandProfile stretch_8_to_11() {
    HandProfile p;
    for (int i = 8; i <= 11; ++i) p.at(i) = -1;
    p.at(9) = -5;
    return p;
}

TEST(FindPeaks, LimitsOfOneStretch) {
    struct Case {
        double threshold, min_width, max_width;
        bool found;
    };
    const Case cases[] = {
        {0.99, 0.5, 0.5, true},   // width on both limits, 4 points as needed
        {1.0, 0.5, 0.5, false},   // |d| at the first point above the centre equals the threshold
        {0.99, 0.51, 1.0, false}, // narrower than the minimum
        {0.99, 0.1, 0.49, false}, // wider than the maximum
    };
    const HandProfile p = stretch_8_to_11();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.threshold) + " " + std::to_string(c.min_width) + " " + std::to_string(c.max_width));
        const auto found = p.find(c.threshold, c.min_width, c.max_width);
        if (!c.found) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_DOUBLE_EQ(found[0].angle, 1.1875);
        EXPECT_EQ(found[0].intensity, 100);  // point 10, not interpolated
    }
}

// Sharp crossings put the edges near points 7 and 12: width 0.62475 over a 4-point stretch.
// A minimum width of 0.6 asks round(4.8) = 5 points, 0.56 asks round(4.48) = 4.
TEST(FindPeaks, PointCountAsksTheMinimumWidthInMeanSpacings) {
    HandProfile p = stretch_8_to_11();
    p.at(7) = 0.001f;
    p.at(12) = 0.001f;
    EXPECT_TRUE(p.find(0.5, 0.6, 1.0).empty());
    const auto found = p.find(0.5, 0.56, 1.0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_DOUBLE_EQ(found[0].angle, 1.1875);  // the crossings are symmetric about it
}

TEST(FindPeaks, EdgesOfTheProfile) {
    {   // Points 2 and 3 negative: the left edge extrapolates to 0.125, the centre 0.28125
        // lies before point 3, too close to the start.
        HandProfile p;
        p.at(2) = -0.5f;
        p.at(3) = -1;
        EXPECT_TRUE(p.find(0.5, 0.01, 1).empty());
        p.at(2) = 1;  // now edges 0.3125 and 0.4375, first point above the centre 4
        p.at(3) = -1;
        ASSERT_EQ(p.find(0.5, 0.01, 1).size(), 1u);
        EXPECT_DOUBLE_EQ(p.find(0.5, 0.01, 1)[0].angle, 0.375);
    }
    {   // One negative point at 17: first point above the centre is 18 = n - 2, too late;
        // at 16 the first point above is 17 = n - 3.
        HandProfile p;
        p.at(17) = -1;
        EXPECT_TRUE(p.find(0.5, 0.01, 1).empty());
        p.at(17) = 1;
        p.at(16) = -1;
        ASSERT_EQ(p.find(0.5, 0.01, 1).size(), 1u);
    }
    {   // A stretch still negative at point n - 1 ends the scan, even with point n positive.
        HandProfile p;
        for (int i = 14; i <= 19; ++i) p.at(i) = -1;
        EXPECT_TRUE(p.find(0.5, 0.01, 1).empty());
        p.at(19) = 1;
        EXPECT_EQ(p.find(0.5, 0.01, 1).size(), 1u);
    }
}

// Zeros after the first negative point belong to the stretch, zeros before it do not; the
// left edge treats a step below 1e-13 as none, the right edge only one below 1e-14.
TEST(FindPeaks, ZerosAndNearlyFlatCrossings) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, float>> d;
        double centre;
    };
    const Case cases[] = {
        {"zeros", {{8, 0}, {9, -1}, {10, 0}, {11, 0}}, (1.0 + 1.375) / 2},
        {"left step 9e-14", {{8, 0}, {9, -9e-14f}}, ((1.0 + 1.125) / 2 + 1.125) / 2},
        {"right step 9e-14", {{8, 0}, {9, -1}, {10, 0}, {11, 0}, {12, 9e-14f}}, (1.0 + 1.375) / 2},
        {"right step 9e-15", {{8, 0}, {9, -1}, {10, 0}, {11, 0}, {12, 9e-15f}}, (1.0 + (1.375 + 1.5) / 2) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandProfile p;
        for (const auto& [i, v] : c.d) p.at(i) = v;
        // The point count, width and threshold do not matter here.
        const auto found = find_peaks(p.angle, p.intensity, p.d, {-1, 0.01, 5});
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NEAR(found[0].angle, c.centre, 1e-12);
    }
}

TEST(FindPeaks, StopsAtFiveHundredPeaks) {
    // 600 stretches of two negative points, every fourth point from 3 on.
    HandProfile p(2405);
    for (int s = 0; s < 600; ++s) p.at(3 + 4 * s) = p.at(4 + 4 * s) = -1;
    const auto found = p.find(0.5, 0.01, 1);
    ASSERT_EQ(found.size(), 500u);
    EXPECT_DOUBLE_EQ(found[499].angle, 0.125 * (3 + 4 * 499 + 0.5));
}

TEST(FindPeaks, ProfilesWithNothingToSearch) {
    HandProfile twelve(12);
    twelve.at(6) = -1;
    EXPECT_TRUE(twelve.find(0.5, 0.01, 1).empty());
    HandProfile p = stretch_8_to_11();
    EXPECT_EQ(p.find(0.99, 0.5, 0.5).size(), 1u);
    std::vector<float> short_d(p.d.begin(), p.d.end() - 1);  // a derivative of another profile
    EXPECT_TRUE(find_peaks(p.angle, p.intensity, short_d, {0.99, 0.5, 0.5}).empty());
    std::vector<float> same_angle(20, 1.0f);  // no spacing
    EXPECT_TRUE(find_peaks(same_angle, p.intensity, p.d, {0.99, 0.5, 0.5}).empty());
}

TEST(FirstPointAbove, FirstInIndexOrder) {
    const std::vector<float> a{10, 20, 15, 30};
    struct Case {
        double z;
        int k;
    };
    for (const Case c : {Case{5, 1}, {10, 2}, {16, 2}, {20, 4}, {29.999, 4}, {30, 0}})
        EXPECT_EQ(first_point_above(a, c.z), c.k) << c.z;
    EXPECT_EQ(first_point_above({}, 0), 0);
}

// ---------------------------------------------------------------- derivative

// One count at point 20 of 40: smoothed, it is the smoothing row; its second derivative at
// 20 is the sum of the products of the two rows, -2002 / (143 x 1001), and at 19 and 21 the
// sum with one row shifted by one place, -1474 / (143 x 1001). Scaled: -100 and -73.626.
// Without the smoothing, the neighbours would be -13/14 of the centre (-92.857).
TEST(SecondDerivative, ImpulseGivesTheProductOfTheTwoRows) {
    std::vector<float> y(40, 0.0f);
    y[19] = 1;
    const std::vector<float> d = scaled_second_derivative(y);
    ASSERT_EQ(d.size(), 40u);
    EXPECT_EQ(d[19], -100.0f);
    EXPECT_NEAR(d[18], -100.0 * 1474 / 2002, 1e-4);
    EXPECT_NEAR(d[20], -100.0 * 1474 / 2002, 1e-4);
    float largest = 0;
    for (float v : d) largest = std::max(largest, std::fabs(v));
    EXPECT_EQ(largest, 100.0f);
    // Far from the impulse, and at the copied ends, nothing.
    EXPECT_EQ(d[0], 0.0f);
    EXPECT_EQ(d[39], 0.0f);
}

TEST(SecondDerivative, NothingToScale) {
    const auto all_zero = [](const std::vector<float>& d) {
        return std::all_of(d.begin(), d.end(), [](float v) { return v == 0; });
    };
    EXPECT_TRUE(all_zero(scaled_second_derivative(std::vector<float>(50, 42.0f))));  // flat
    std::vector<float> twelve(12, 0.0f);
    twelve[5] = 100;
    EXPECT_EQ(scaled_second_derivative(twelve).size(), 12u);
    EXPECT_TRUE(all_zero(scaled_second_derivative(twelve)));  // shorter than the filter
    std::vector<float> with_nan(50, 1.0f);
    with_nan[25] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(all_zero(scaled_second_derivative(with_nan)));
    EXPECT_TRUE(scaled_second_derivative({}).empty());
    EXPECT_THROW(scaled_second_derivative(std::vector<float>(kMaxProfilePoints + 1, 1.0f)), RangeError);
}

TEST(SearchParameters, TrackBarPositions) {
    const SearchParameters p = search_parameters(20, 10, 10);
    EXPECT_DOUBLE_EQ(p.threshold, 2.0);
    EXPECT_DOUBLE_EQ(p.min_width, 0.10);
    EXPECT_DOUBLE_EQ(p.max_width, 1.0);
    const SearchParameters q = search_parameters(1, 50, 50);
    EXPECT_DOUBLE_EQ(q.threshold, 0.1);
    EXPECT_DOUBLE_EQ(q.min_width, 0.5);
    EXPECT_DOUBLE_EQ(q.max_width, 5.0);
}

// ---------------------------------------------------------------- the panel on the working data

struct Line {
    double angle, height, fwhm;
};

// A profile from 20 to 80 degrees by 0.02 (3001 points) of Gaussian lines, normalised to 100.
void load_profile(const std::vector<Line>& lines, double start = 20, int n = 3001) {
    std::vector<double> y(static_cast<std::size_t>(n), 0.0);
    double top = 0;
    for (int i = 0; i < n; ++i) {
        const double a = start + 0.02 * i;
        for (const Line& l : lines) {
            const double sigma = l.fwhm / (2 * std::sqrt(2 * std::log(2.0)));
            y[static_cast<std::size_t>(i)] += l.height * std::exp(-0.5 * std::pow((a - l.angle) / sigma, 2));
        }
        top = std::max(top, y[static_cast<std::size_t>(i)]);
    }
    profile.profile_count = n;
    for (int i = 1; i <= n; ++i) {
        profile.profile_angle[i] = static_cast<float>(start + 0.02 * (i - 1));
        profile.profile_intensity[i] = static_cast<float>(100 * y[static_cast<std::size_t>(i - 1)] / top);
    }
}

const std::vector<Line> kIsolated{{25.013, 100, 0.15}, {33.37, 50, 0.2}, {47.5, 80, 0.3}, {61.234, 30, 0.15}, {75.9, 60, 0.25}};
const std::vector<Line> kOther{{30.5, 100, 0.2}, {55.25, 70, 0.2}};

class PeakSearchPanel : public CoreTest {
protected:
    const SearchParameters defaults = search_parameters(20, 10, 10);
};

// Isolated symmetric lines come out within 0.005 degree of where they were put, each with
// the intensity of the first point above its centre.
TEST_F(PeakSearchPanel, FindsIsolatedLinesWhereTheyAre) {
    load_profile(kIsolated);
    ASSERT_TRUE(prepare_peak_search());
    ASSERT_EQ(run_peak_search(defaults, {}), 5);
    for (int i = 1; i <= 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(peaks.peak_angle[i], kIsolated[static_cast<std::size_t>(i - 1)].angle, 0.005);
        const int k = static_cast<int>(std::floor((peaks.peak_angle[i] - 20) / 0.02)) + 2;
        EXPECT_EQ(peaks.peak_intensity[i], profile.profile_intensity[k]);
        EXPECT_EQ(peak_type[i], 1);
    }
    EXPECT_EQ(hooks.busy_depth, 0);
    EXPECT_GE(hooks.busy_max, 1);
}

TEST_F(PeakSearchPanel, PreparationOpensTheModeAndProposesTheBoxes) {
    EXPECT_FALSE(prepare_peak_search());  // no profile: nothing happens
    EXPECT_FALSE(peak_search_state.search_mode);
    load_profile(kIsolated);
    profile.profile_anode = "Cu";
    profile.profile_lambda = 1.5418;
    const auto boxes = prepare_peak_search();
    ASSERT_TRUE(boxes);
    EXPECT_EQ(boxes->l1_lambda, " 1.39222");
    EXPECT_TRUE(peak_search_state.search_mode);
    EXPECT_EQ(peak_search_state.satellite_state, 2);
    const auto d = search_second_derivative();
    ASSERT_EQ(d.size(), 3001u);
    EXPECT_EQ(*std::min_element(d.begin(), d.end()), -100.0f);
    run_peak_search(defaults, *boxes);
    close_peak_search();
    EXPECT_FALSE(peak_search_state.search_mode);
    EXPECT_EQ(peaks.peak_count, 5);  // the found peaks stay
}

TEST_F(PeakSearchPanel, SearchReplacesTheWholeList) {
    load_profile(kIsolated);
    peaks.peak_count = 2;  // added by hand before
    peaks.peak_angle[1] = 21;
    peaks.peak_angle[2] = 79;
    peaks.peak_int_scale = 12.5;  // a file's list was there before
    peaks.peak_anode = "Co";      // with its own radiation
    peaks.peak_lambda = 1.79;
    profile.profile_anode = "Cu";
    profile.profile_lambda = 1.5418;
    profile.profile_lambda1 = 1.5406;
    profile.profile_lambda2 = 1.5444;
    profile.profile_ratio = 0.5;
    ASSERT_TRUE(prepare_peak_search());
    run_peak_search(defaults, {});
    ASSERT_EQ(peaks.peak_count, 5);
    EXPECT_EQ(peaks.peak_int_scale, 1.0);
    // Peaks measured on the profile have its radiation, so later loads are checked against it.
    EXPECT_EQ(peaks.peak_anode.str(), "Cu");
    EXPECT_EQ(peaks.peak_lambda, 1.5418);
    EXPECT_EQ(peaks.peak_lambda1, 1.5406);
    EXPECT_EQ(peaks.peak_lambda2, 1.5444);
    EXPECT_NEAR(peaks.peak_angle[1], 25.013, 0.005);
    // A search that finds nothing leaves an empty list.
    EXPECT_EQ(run_peak_search(search_parameters(100, 50, 1), {}), 0);
    EXPECT_EQ(peaks.peak_count, 0);
    EXPECT_DOUBLE_EQ(peak_search_state.search_threshold, 10.0);
    EXPECT_DOUBLE_EQ(peak_search_state.search_min_width, 0.5);
    EXPECT_DOUBLE_EQ(peak_search_state.search_max_width, 0.1);
}

// A profile replaced, cropped or deleted while the panel is open is searched with its own
// derivative, never with the one of the last preparation.
TEST_F(PeakSearchPanel, ChangedProfileIsPreparedAgain) {
    load_profile(kIsolated);
    ASSERT_TRUE(prepare_peak_search());
    load_profile(kOther, 25, 2000);  // loaded from elsewhere while the panel stays open
    ASSERT_EQ(run_peak_search(defaults, {}), 2);
    EXPECT_NEAR(peaks.peak_angle[1], 30.5, 0.005);
    EXPECT_NEAR(peaks.peak_angle[2], 55.25, 0.005);
    EXPECT_EQ(search_second_derivative().size(), 2000u);

    load_profile({{40, 100, 0.2}}, 25, 2000);  // same length, other values
    ASSERT_EQ(run_peak_search(defaults, {}), 1);
    EXPECT_NEAR(peaks.peak_angle[1], 40, 0.005);

    profile.profile_count = 12;
    EXPECT_EQ(run_peak_search(defaults, {}), 0);
    profile.profile_count = 0;  // deleted
    EXPECT_EQ(run_peak_search(defaults, {}), 0);
    EXPECT_TRUE(search_second_derivative().empty());
}

TEST_F(PeakSearchPanel, FlatProfileFindsNothing) {
    profile.profile_count = 500;
    for (int i = 1; i <= 500; ++i) {
        profile.profile_angle[i] = 10 + 0.02f * static_cast<float>(i);
        profile.profile_intensity[i] = 0;
    }
    ASSERT_TRUE(prepare_peak_search());
    EXPECT_EQ(run_peak_search(search_parameters(1, 1, 50), {}), 0);
}

// Without a known anode no classification runs: the found peaks are plain K-alpha lines
// whatever their slots held, and Peak Kill closes although the preset had opened it.
TEST_F(PeakSearchPanel, UnknownAnodeLeavesPeaksUnclassified) {
    load_profile(kIsolated);
    profile.profile_anode = "?";
    profile.profile_lambda = 0.7107;
    peak_type.fill(3);
    const auto boxes = prepare_peak_search();
    ASSERT_TRUE(boxes);
    EXPECT_EQ(boxes->l1_lambda, " 0.63229");
    ASSERT_EQ(run_peak_search(defaults, *boxes), 5);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(peak_type[i], 1);
    EXPECT_EQ(peak_search_state.satellite_state, 0);
}

// A copper doublet at 100 degrees: classified, the default ratio kept with the profile.
TEST_F(PeakSearchPanel, KnownAnodeClassifiesTheFoundPeaks) {
    const double d = 1.54056 / (2 * std::sin(50 * M_PI / 180));
    const double k2 = 2 * std::asin(1.54439 / (2 * d)) * 180 / M_PI;
    load_profile({{70, 60, 0.1}, {100, 100, 0.1}, {k2, 50, 0.1}}, 60);
    profile.profile_anode = "Cu";
    profile.profile_lambda = 1.5418;
    profile.profile_lambda1 = 1.54056;
    profile.profile_lambda2 = 1.54439;
    const auto boxes = prepare_peak_search();
    ASSERT_TRUE(boxes);
    ASSERT_EQ(run_peak_search(search_parameters(20, 4, 10), *boxes), 3);
    EXPECT_EQ(peak_type[1], 1);
    EXPECT_EQ(peak_type[2], 2);
    EXPECT_EQ(peak_type[3], 3);
    EXPECT_EQ(peak_search_state.satellite_state, 1);
    EXPECT_EQ(profile.profile_ratio, 0.5);
    EXPECT_TRUE(hooks.errors.empty());

    // Boxes edited into something that is no number: the message, every type 1.
    ContaminationBoxes bad = *boxes;
    bad.l1_percent.clear();
    ASSERT_EQ(run_peak_search(search_parameters(20, 4, 10), bad), 3);
    ASSERT_EQ(hooks.errors.size(), 1u);
    EXPECT_EQ(hooks.errors[0], "bad contamination data");
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(peak_type[i], 1);
    EXPECT_EQ(peak_search_state.satellite_state, 0);
}

TEST_F(PeakSearchPanel, LongestProfile) {
    std::vector<Line> lines;
    for (int i = 0; i < 40; ++i) lines.push_back({12 + 14.9 * i, 50.0 + i, 0.2});
    load_profile(lines, 5, kMaxProfilePoints);  // 5 to 604.98 degrees: a synthetic range
    ASSERT_TRUE(prepare_peak_search());
    EXPECT_EQ(run_peak_search(defaults, {}), 40);
    EXPECT_NEAR(peaks.peak_angle[40], 12 + 14.9 * 39, 0.005);
}

}  // namespace
}  // namespace torvan::test
