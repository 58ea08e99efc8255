// The plot frame: conversions between angles and pixels, the tick steps and ticks of the
// angle axis, the profile polyline's point indices and the cursor read-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "plot_frame.h"
#include "working_data.h"

namespace torvan {
namespace {

// A 402 x 250 picture over 10..90 degrees 2-theta: 5 pixels per degree in 2-theta mode, 10 in
// theta mode (5..45); at factor 1 an intensity unit is 2 pixels above the Diagram's axis.
PlotFrame frame_of(int left, int bottom, bool theta, double vfactor = 1.0) {
    PlotFrame f(left, bottom);
    f.vfactor = vfactor;
    EXPECT_TRUE(f.set_up(402, 250, 10, 90, theta));
    return f;
}

TEST(PlotFrame, ToScreenRoundsHalvesToEven) {
    struct Case {
        int bottom;
        bool theta;
        double vfactor;
        double x, y;
        ScreenPoint expected;
    } cases[] = {
        {50, false, 1, 10, 0, {3, 200}},       // the range's start on the axis row H - 50
        {50, false, 1, 90, 100, {403, 0}},     // its end two columns past the right edge; 100 on row 0
        {50, false, 1, 10.5, 0.25, {5, 200}},  // 2.5 -> 2 and 0.5 -> 0
        {50, false, 1, 11.5, 0.75, {11, 198}}, // 7.5 -> 8 and 1.5 -> 2
        {50, false, 1, 10.25, 0, {4, 200}},    // 1.25 -> 1
        {50, false, 1, 8, -10, {-7, 220}},     // nothing held near the picture
        {50, false, 2, 30, 50, {103, 0}},      // factor 2: 50 reaches the top
        {50, true, 1, 5.25, 0, {5, 200}},      // theta: 5..45, 10 px per degree, 2.5 -> 2
        {50, true, 1, 45, 0, {403, 200}},
        {20, false, 1, 10, 0, {3, 230}},       // the peak window's axis row H - 20
        {20, false, 1, 10, 100, {3, 0}},
    };
    for (const Case& c : cases) {
        const PlotFrame f = frame_of(3, c.bottom, c.theta, c.vfactor);
        EXPECT_EQ(f.to_screen(c.x, c.y), c.expected) << c.x << ", " << c.y << " bottom " << c.bottom;
    }
}

TEST(PlotFrame, PixelToWorldAndBackIsTheIdentityOnEveryColumn) {
    struct Range {
        int width, height;
        double min, max;
        bool theta;
        double vfactor;
    } ranges[] = {
        {402, 250, 10, 90, false, 1}, {1016, 206, 10.3, 77.9, false, 1},
        {1016, 206, 10.3, 77.9, true, 3.5}, {1016, 206, 44.1, 44.15, false, 1}};
    for (const Range& r : ranges) {
        PlotFrame f(3, 50);
        f.vfactor = r.vfactor;
        ASSERT_TRUE(f.set_up(r.width, r.height, r.min, r.max, r.theta));
        for (int px = 0; px < r.width; ++px) {
            const int py = px % r.height;
            const WorldPoint w = f.to_world(px, py);
            ASSERT_EQ(f.to_screen(w.x, w.y), (ScreenPoint{px, py})) << "column " << px << " of " << r.min;
            // And an angle comes back within half a pixel.
            const double x = f.xmin + (f.xmax - f.xmin) * px / r.width;
            EXPECT_NEAR(f.to_world(f.to_screen(x, 0).x, 0).x, x, 0.5 / f.scale_x);
        }
    }
}

TEST(PlotFrame, ThetaModeHalvesTheRange) {
    PlotFrame f(3, 50);
    ASSERT_TRUE(f.set_up(1022, 250, 10, 80, true));
    EXPECT_EQ(f.xmin, 5);
    EXPECT_EQ(f.xmax, 40);
    EXPECT_EQ(f.scale_x, 1020.0 / 35);
    EXPECT_EQ(f.display(80), 40);
    EXPECT_EQ(f.axis_row(), 200);
}

TEST(PlotFrame, ARangeWithoutSpanLeavesTheFrameOff) {
    for (auto [min, max] : {std::pair{20.0, 20.0}, {30.0, 20.0}, {0.0, std::nan("")}, {0.0, HUGE_VAL}}) {
        PlotFrame f(3, 50);
        ASSERT_TRUE(f.set_up(402, 250, 10, 90, false));
        EXPECT_FALSE(f.set_up(402, 250, min, max, false)) << min << ".." << max;
        EXPECT_FALSE(f.on());
        EXPECT_EQ(f.scale_x, 0);
    }
    PlotFrame low(3, 50);  // a picture no higher than its bottom margin has no room above the axis
    EXPECT_FALSE(low.set_up(402, 50, 10, 90, false));
}

TEST(PlotFrame, TheRangeCanBeHeldAsFloats) {
    PlotFrame f(3, 20, true);
    ASSERT_TRUE(f.set_up(1010, 300, 10.1, 20.3, false));
    EXPECT_EQ(f.xmin, static_cast<double>(10.1f));
    EXPECT_EQ(f.xmax, static_cast<double>(20.3f));
    EXPECT_EQ(f.scale_x, 1008 / (20.3 - 10.1));  // the span from the range as given
}

TEST(PlotFrame, ARangePastWhatAFloatHoldsLeavesAFloatFrameOff) {
    for (auto [min, max] : {std::pair{10.0, 1e39}, {-1e39, 10.0}}) {
        PlotFrame f(3, 20, true);
        ASSERT_TRUE(f.set_up(1010, 300, 10, 90, false));
        EXPECT_FALSE(f.set_up(1010, 300, min, max, false)) << min << ".." << max;
        EXPECT_FALSE(f.on());
    }
    // In theta the halved edge is what the window holds.
    PlotFrame f(3, 20, true);
    EXPECT_TRUE(f.set_up(1010, 300, 10, 5e38, true));
    EXPECT_EQ(f.xmax, static_cast<double>(2.5e38f));
    PlotFrame wide(3, 20);  // a window holding doubles draws it
    EXPECT_TRUE(wide.set_up(1010, 300, 10, 1e39, false));
}

TEST(PlotFrame, TickSteps) {
    const std::pair<double, double> table[] = {
        {0, 0.01},      {0.05, 0.01}, {0.0999, 0.01}, {0.1, 0.1}, {0.3, 0.1}, {0.5, 0.1}, {0.5001, 0.1},
        {1, 0.1},       {1.0001, 1},  {10, 1},        {10.5, 5},  {50, 5},   {50.5, 10}, {100, 10},
        {100.0001, 20}, {3000, 20},
    };
    for (auto [span, step] : table) EXPECT_EQ(tick_step(span), step) << span;
}

TEST(PlotFrame, TicksAreMultiplesOfTheStepWithinTheAxis) {
    struct Case {
        double from, to;
        std::vector<std::string> labels;
    } cases[] = {
        // Theta mode of 10..80 degrees 2-theta.
        {5, 40, {"  5.0", " 10.0", " 15.0", " 20.0", " 25.0", " 30.0", " 35.0", " 40.0"}},
        {10, 80, {" 10.0", " 20.0", " 30.0", " 40.0", " 50.0", " 60.0", " 70.0", " 80.0"}},
        // Adding 0.1 ten times from 1.0 overshoots 2.0: the last tick must stay.
        {1, 2, {"  1.0", "  1.1", "  1.2", "  1.3", "  1.4", "  1.5", "  1.6", "  1.7", "  1.8", "  1.9", "  2.0"}},
        {20, 20.05, {" 20.0", " 20.0", " 20.0", " 20.0", " 20.0", " 20.1"}},  // 0.01 apart, shown with one decimal
        {10.05, 10.35, {" 10.1", " 10.2", " 10.3"}},  // a span of 0.3 still has ticks
        {12.3, 40, {" 15.0", " 20.0", " 25.0", " 30.0", " 35.0", " 40.0"}},
        {900, 1100, {"900.0", "920.0", "940.0", "960.0", "980.0", "1000.0", "1020.0", "1040.0", "1060.0", "1080.0",
                     "1100.0"}},  // the field grows past 5 characters
        {40, 12.3, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> labels;
        for (double t : axis_ticks(c.from, c.to)) {
            labels.push_back(tick_label(t));
            EXPECT_GE(t, c.from - 1e-9);
            EXPECT_LE(t, c.to + 1e-9);
        }
        EXPECT_EQ(labels, c.labels) << c.from << ".." << c.to;
    }
}

TEST(PlotFrame, ProfileIndicesRunFromFirstToLastPointHalvesToEven) {
    // a = (1 x 5 - 3) / 4 = 0.5, b = 0.5: k = 1, 1.5, 2, 2.5, 3 -> 1, 2, 2, 2, 3.
    EXPECT_EQ(profile_vertex_indices(1, 3, 5), (std::vector<int>{1, 2, 2, 2, 3}));
    const std::vector<int> k = profile_vertex_indices(41, 449, kProfileVertices);
    ASSERT_EQ(k.size(), 1008u);
    EXPECT_EQ(k.front(), 41);
    EXPECT_EQ(k.back(), 449);
    EXPECT_TRUE(std::is_sorted(k.begin(), k.end()));
}

TEST(PlotFrame, ProfilePolylineNeedsPointsOnBothSidesOfTheRange) {
    reset_working_data();
    for (int i = 1; i <= 600; ++i) profile.profile_angle[i] = static_cast<float>(5 + 0.125 * (i - 1));
    profile.profile_count = 600;
    std::vector<int> k = profile_polyline(10, 61);
    ASSERT_EQ(k.size(), 1008u);
    EXPECT_EQ(k.front(), 41);  // 10.0
    EXPECT_EQ(k.back(), 449);  // 61.0
    k = profile_polyline(10.01, 10.1);  // between two points: from the one after to the one before
    ASSERT_EQ(k.size(), 1008u);
    EXPECT_EQ(k.front(), 42);
    EXPECT_EQ(k.back(), 41);
    EXPECT_TRUE(profile_polyline(80, 90).empty());  // beyond the last point
    EXPECT_TRUE(profile_polyline(0, 4).empty());    // before the first
    profile.profile_count = 0;
    EXPECT_TRUE(profile_polyline(10, 61).empty());
    reset_working_data();
}

TEST(PlotFrame, CursorReadOut) {
    // lambda / (2 sin(20 / 57.2957)) = 2.252145..., lambda / (2 sin(40 / 114.592)) = 2.252156...
    EXPECT_EQ(cursor_readout(20, true, 1.54056, 8, "  d="), "T=   20.00  d=  2.252");
    EXPECT_EQ(cursor_readout(40, false, 1.54056, 8, "  d="), "2T=   40.00  d=  2.252");
    EXPECT_EQ(cursor_readout(40, false, 1.54056, 7, " d="), "2T=  40.00 d=  2.252");
    EXPECT_EQ(cursor_readout(0.5, false, 1.54056, 8, "  d="), "2T=    0.50  d=176.536");
    EXPECT_EQ(cursor_readout(0.01, false, 1.54056, 8, "  d="), "2T=    0.01  d=8826.793");  // the field grows
    EXPECT_EQ(cursor_readout(0, false, 1.54056, 8, "  d="), "2T=    0.00  d=");  // no d at 0
    EXPECT_EQ(cursor_readout(-20, true, 1.54056, 8, "  d="), "T=  -20.00  d= -2.252");
}

}  // namespace
}  // namespace torvan
