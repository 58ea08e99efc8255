// Editing the peak list by hand: the intensity a clicked peak takes, the nearness and
// capacity rules of adding, deleting by marker column, the exchange sort and Peak Kill.
// Every change must carry each peak's type with it.
#include <array>
#include <limits>
#include <vector>

#include "test_support.h"
#include "peak_editing.h"
#include "peak_rows.h"
#include "plot_frame.h"
#include "working_data.h"

namespace torvan::test {
namespace {

// Four points at 10, 10.5, 11, 11.5 degrees with intensities 1, 2, 3, 4.
void set_profile() {
    profile.profile_count = 4;
    for (int i = 1; i <= 4; ++i) {
        profile.profile_angle[i] = static_cast<float>(9.5 + 0.5 * i);
        profile.profile_intensity[i] = static_cast<float>(i);
    }
}

using PeakEditing = CoreTest;

TEST_F(PeakEditing, ClickedPeakTakesTheSampleAtOrBelowClampedToTheProfile) {
    const std::array<float, 4> angle{10, 10.5, 11, 11.5};
    const struct {
        double two_theta;
        int point;
    } cases[] = {
        {10.7, 2},   // between two samples: the one below, not the nearer one above
        {10.99, 2},
        {11.0, 3},   // exactly on a sample: that sample
        {10.0, 1},   // on the first
        {11.5, 4},   // on the last
        {9.0, 1},    // below the profile: its first point
        {30.0, 4},   // above it: its last point
    };
    for (const auto& c : cases) EXPECT_EQ(point_at_or_below(angle, c.two_theta), c.point) << c.two_theta;
    EXPECT_EQ(point_at_or_below({}, 10), 0);
}

TEST_F(PeakEditing, AddedPeakGoesLastWithTypeOneAndTheIntensityBelow) {
    set_profile();
    set_peak_rows({{11.2, 40, 3}});
    ASSERT_EQ(add_peak(10.7), AddPeak::added);
    EXPECT_EQ(current_peaks(), (std::vector<Peak>{{11.2, 40, 3}, {10.7, 2, 1}}));
    ASSERT_EQ(add_peak(12), AddPeak::added);  // beyond the profile: its last point
    EXPECT_EQ(peaks.peak_intensity[3], 4);
}

TEST_F(PeakEditing, NoSecondPeakWithinAThousandthOfADegree) {
    set_profile();
    const struct {
        double existing, click;
        AddPeak result;
    } cases[] = {
        {10.7, 10.7, AddPeak::already_there},
        {10.7, 10.7009, AddPeak::already_there},
        {10.7, 10.6991, AddPeak::already_there},
        {10.7, 10.7011, AddPeak::added},
        {10.7, 10.6989, AddPeak::added},
    };
    for (const auto& c : cases) {
        set_peak_rows({{c.existing, 5, 2}});
        EXPECT_EQ(add_peak(c.click), c.result) << c.click;
        EXPECT_EQ(peaks.peak_count, c.result == AddPeak::added ? 2 : 1) << c.click;
    }
}

TEST_F(PeakEditing, FullListAndPointsWithoutProfileAddNothing) {
    set_profile();
    peaks.peak_count = kMaxPeaks;
    EXPECT_EQ(add_peak(10.7), AddPeak::too_many);
    EXPECT_EQ(peaks.peak_count, kMaxPeaks);
    peaks.peak_count = 0;
    EXPECT_EQ(add_peak(std::numeric_limits<double>::quiet_NaN()), AddPeak::refused);
    profile.profile_count = 0;
    EXPECT_EQ(add_peak(10.7), AddPeak::refused);
    EXPECT_EQ(peaks.peak_count, 0);
}

TEST_F(PeakEditing, DeleteMovesTheFollowingEntriesWithTheirTypes) {
    set_peak_rows({{20, 10, 2}, {30, 20, 3}, {40, 30, 4}, {50, 40, 5}});
    EXPECT_TRUE(delete_peak(2));
    EXPECT_EQ(current_peaks(), (std::vector<Peak>{{20, 10, 2}, {40, 30, 4}, {50, 40, 5}}));
    EXPECT_TRUE(delete_peak(3));
    EXPECT_EQ(current_peaks(), (std::vector<Peak>{{20, 10, 2}, {40, 30, 4}}));
    EXPECT_FALSE(delete_peak(0));
    EXPECT_FALSE(delete_peak(3));
    EXPECT_EQ(peaks.peak_count, 2);
}

TEST_F(PeakEditing, MarkerWithinThreePixelsOfTheColumnIsHit) {
    // 1008 columns over 10..73 degrees: 16 pixels per degree, 30 degrees on column 323.
    PlotFrame frame(3, 20, true);
    ASSERT_TRUE(frame.set_up(1010, 220, 10, 73, false));
    set_peak_rows({{20, 1, 1}, {30, 1, 1}, {30.1, 1, 1}});
    const struct {
        int column, peak;
    } cases[] = {{323, 2}, {320, 2}, {326, 2}, {319, 0}, {327, 3}, {328, 3}, {329, 0}, {163, 1}};
    // 30.1 is on column 325: 327 to 328 lie 3 pixels or less from it but 4 or more from 323.
    for (const auto& c : cases) EXPECT_EQ(peak_at_column(frame, c.column), c.peak) << c.column;
    // In theta mode the markers stand at half the angle: 2-theta 30 on theta 15.
    PlotFrame theta(3, 20, true);
    ASSERT_TRUE(theta.set_up(1010, 220, 10, 136, true));  // theta 5..68, 16 px per degree
    EXPECT_EQ(peak_at_column(theta, 3 + 10 * 16), 2);
}

TEST_F(PeakEditing, ExchangeSortMovesAngleIntensityAndTypeTogether) {
    // Not a stable sort: the first of two equal angles ends up behind the second when an
    // exchange with a lower angle further on carries it there.
    set_peak_rows({{20, 7, 2}, {20, 9, 1}, {10, 5, 3}});
    sort_peaks_by_angle();
    EXPECT_EQ(current_peaks(), (std::vector<Peak>{{10, 5, 3}, {20, 9, 1}, {20, 7, 2}}));

    set_peak_rows({{30, 5, 3}, {20, 7, 2}, {20, 9, 1}, {25, 1, 5}});
    sort_peaks_by_angle();
    EXPECT_EQ(current_peaks(), (std::vector<Peak>{{20, 7, 2}, {20, 9, 1}, {25, 1, 5}, {30, 5, 3}}));
}

TEST_F(PeakEditing, PeakKillKeepsTheTickedTypesInOrder) {
    // Peak k (from 0) stands at 10 + k degrees with intensity 100 - k.
    const struct {
        const char* name;
        std::array<bool, 5> keep;  // K Alpha, K Alpha1, K Alpha2, L1, L2
        std::vector<int32_t> types;
        std::vector<Peak> kept;
    } cases[] = {
        {"nothing ticked", {false, false, false, false, false}, {1, 2, 3, 1}, {}},
        {"K Alpha only", {true, false, false, false, false}, {1, 2, 3, 1}, {{10, 100, 1}, {13, 97, 1}}},
        {"type 0 always goes", {true, true, true, true, true}, {0, 1, 0, 5}, {{11, 99, 1}, {13, 97, 5}}},
        {"K Alpha2 and L1", {false, false, true, true, false}, {4, 3, 2, 3, 5}, {{10, 100, 4}, {11, 99, 3}, {13, 97, 3}}},
        {"everything ticked", {true, true, true, true, true}, {2, 3, 4}, {{10, 100, 2}, {11, 99, 3}, {12, 98, 4}}},
    };
    for (const auto& c : cases) {
        std::vector<Peak> list;
        for (std::size_t k = 0; k < c.types.size(); ++k)
            list.push_back({10.0 + static_cast<double>(k), 100.0 - static_cast<double>(k), c.types[k]});
        set_peak_rows(list);
        EXPECT_EQ(keep_peak_types(c.keep), static_cast<int>(c.kept.size())) << c.name;
        EXPECT_EQ(current_peaks(), c.kept) << c.name;
    }
}

TEST_F(PeakEditing, AnUnclassifiedListIsTypeOneAndClosesPeakKill) {
    set_peak_rows({{10, 1, 0}, {11, 1, 3}, {12, 1, 5}});
    peak_type[4] = 4;  // beyond the list: left alone
    peak_search_state.satellite_state = 2;
    mark_peaks_unclassified();
    EXPECT_EQ(current_peaks(), (std::vector<Peak>{{10, 1, 1}, {11, 1, 1}, {12, 1, 1}}));
    EXPECT_EQ(peak_type[4], 4);
    EXPECT_EQ(peak_search_state.satellite_state, 0);
}

TEST_F(PeakEditing, DSpacingOfTheGrid) {
    double d = 0;
    ASSERT_TRUE(d_spacing(40, 1.54056, d));
    EXPECT_NEAR(d, 2.2521488, 1e-7);  // 1.54056 / (2 sin(40 / 114.5916))
    EXPECT_FALSE(d_spacing(0, 1.54056, d));
}

}  // namespace
}  // namespace torvan::test
