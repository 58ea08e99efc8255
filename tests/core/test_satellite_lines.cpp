// Contamination preset and classification of satellite lines, on hand-placed peak lists.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "satellite_lines.h"

namespace torvan::test {
namespace {

// 2-theta of the line of wavelength `to` of the reflection seen at `tt` with `from`,
// computed with the true constant; the classification's own constant differs by far less
// than the distances used below.
double line_at(double tt, double from, double to) {
    const double half = tt / 2 * M_PI / 180;
    return 2 * std::asin(to / from * std::sin(half)) * 180 / M_PI;
}

constexpr Radiation kCopper{1.5418, 1.54056, 1.54439, 0.5};
const ContaminationBoxes kCopperPreset{" 1.39222", " 1", " 1.025", " 0.5"};

std::vector<int32_t> classify(const std::vector<double>& angle, const std::vector<double>& intensity,
                              const ContaminationBoxes& boxes = kCopperPreset, const Radiation& r = kCopper) {
    const SatelliteClassification c = classify_satellites(angle, intensity, boxes, r);
    EXPECT_FALSE(c.bad_boxes);
    return c.types;
}

TEST(ContaminationPreset, WavelengthDecides) {
    struct Case {
        const char* anode;
        double lambda;
        ContaminationBoxes boxes;
        int state;
    };
    const ContaminationBoxes none;
    const Case cases[] = {
        {"Cu", 1.5418, kCopperPreset, 2},
        {"Cu", 1.5360, kCopperPreset, 2},  // 0.0058 from the copper mean
        {"Cu", 1.5350, none, 0},           // 0.0068
        {"", 1.5418, none, 0},             // no anode code: no preset
        {"?", 0.7107, {" 0.63229", " 1", " 1.025", " 0.5"}, 2},
        {"Xx", 2.2909, {" 2.08487", " 1", " 1.025", " 0.5"}, 2},
        {"Co", 1.7902, {" 1.62079", " 1", " 1.025", " 0.5"}, 2},
        {"Fe", 1.93735, {" 1.75661", " 1", " 1.025", " 0.5"}, 2},
        {"Mo", 1.5418, kCopperPreset, 2},  // the code is not compared
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.anode) + " " + std::to_string(c.lambda));
        const ContaminationPreset p = contamination_preset(c.anode, c.lambda);
        EXPECT_EQ(p.boxes, c.boxes);
        EXPECT_EQ(p.satellite_state, c.state);
    }
}

// A strong line at 30 degrees and a second peak placed near its K-alpha2 position.
TEST(SatelliteClassification, KAlphaPairToleranceAndRatio) {
    const double t = line_at(30, 1.54056, 1.54439);
    EXPECT_NEAR(t, 30.07634, 2e-5);
    struct Case {
        double offset, ratio;
        std::vector<int32_t> types;
    };
    const Case cases[] = {
        {0.069, 0.5, {2, 3}},  {-0.069, 0.5, {2, 3}}, {0.071, 0.5, {1, 1}}, {-0.071, 0.5, {1, 1}},
        {0, 0.26, {2, 3}},     {0, 0.74, {2, 3}},
        {0, 0.75, {1, 1}},     // |0.75 - 0.5| / 0.5 is 0.5, not below it
        {0, 0.2499, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " " + std::to_string(c.ratio));
        EXPECT_EQ(classify({30, t + c.offset}, {100, 100 * c.ratio}), c.types);
    }
}

TEST(SatelliteClassification, LaterPairMarksOverwriteEarlierOnes) {
    const double t = line_at(30, 1.54056, 1.54439);
    // Two partners within the tolerance: both K-alpha2, the parent K-alpha1.
    EXPECT_EQ(classify({30, t - 0.03, t + 0.03}, {100, 50, 50}), (std::vector<int32_t>{2, 3, 3}));
    // A chain: the middle peak is first the partner of the first, then a parent itself.
    const double t2 = line_at(t, 1.54056, 1.54439);
    EXPECT_EQ(classify({30, t, t2}, {100, 50, 25}), (std::vector<int32_t>{2, 2, 3}));
    // A K-beta line that has a K-alpha2 partner of its own ends as K-alpha1.
    const double kb = line_at(30, 1.5418, 1.39222);
    const double kb2 = line_at(kb, 1.54056, 1.54439);
    EXPECT_EQ(classify({kb, 30}, {2, 100}), (std::vector<int32_t>{4, 1}));
    EXPECT_EQ(classify({kb, kb2, 30}, {2, 1, 100}), (std::vector<int32_t>{2, 3, 1}));
}

TEST(SatelliteClassification, ContaminationLines) {
    const double kb = line_at(30, 1.5418, 1.39222);
    EXPECT_NEAR(kb, 27.03111, 2e-5);
    const double l2 = line_at(30, 1.5418, 1.025);
    struct Case {
        const char* what;
        double angle, ratio;
        ContaminationBoxes boxes;
        int32_t type;
    };
    const ContaminationBoxes no_l1{" 1.39222", " 0", " 1.025", " 0.5"};
    const Case cases[] = {
        {"L1 above", kb + 0.04, 0.029, kCopperPreset, 4},
        {"L1 below", kb - 0.04, 0.029, kCopperPreset, 4},
        {"L1 too far", kb + 0.06, 0.029, kCopperPreset, 1},
        {"L1 too strong", kb, 0.031, kCopperPreset, 1},  // three times 1 % is the cut
        {"L1 at 0 %", kb, 0.001, no_l1, 1},
        {"L2", l2 + 0.02, 0.014, kCopperPreset, 5},     // three times 0.5 %
        {"L2 too strong", l2, 0.016, kCopperPreset, 1},
        {"L2 with L1 at 0 %", l2, 0.014, no_l1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(classify({c.angle, 30}, {100 * c.ratio, 100}, c.boxes), (std::vector<int32_t>{c.type, 1}));
    }
}

TEST(SatelliteClassification, BoxesThatHoldNoNumber) {
    struct Case {
        ContaminationBoxes boxes;
        int state;
        std::string why;
    };
    const std::string no_wavelength = "The wavelength must be greater than 0.";
    const Case bad[] = {
        {{" 1.39222", "", "", ""}, 0, ""},          // percentage empty beside a wavelength
        {{"1,39222", " 1", "", ""}, 0, ""},
        {{" 1.39222", " 1", " 1.025", "0.5x"}, 1, ""},
        {{" 1.39222", " 1", " 1.025 ", " 0.5"}, 1, ""},  // nothing may follow the number
        {{"", "", " 1.025", ""}, 0, ""},
        // numbers that are no wavelength
        {{"0", " 1", "", ""}, 0, no_wavelength},
        {{" 1.39222", " 1", "-1.025", " 0.5"}, 1, no_wavelength},
    };
    const double t = line_at(30, 1.54056, 1.54439);
    for (const Case& c : bad) {
        SCOPED_TRACE(c.boxes.l1_lambda + "|" + c.boxes.l1_percent + "|" + c.boxes.l2_lambda + "|" + c.boxes.l2_percent);
        const SatelliteClassification r = classify_satellites(std::vector<double>{30, t}, std::vector<double>{100, 50},
                                                              c.boxes, {1.5418, 1.54056, 1.54439, 0});
        EXPECT_TRUE(r.bad_boxes);
        EXPECT_EQ(r.bad_why, c.why);
        EXPECT_EQ(r.types, (std::vector<int32_t>{1, 1}));  // the pair pass never ran
        EXPECT_EQ(r.satellite_state, c.state);
        EXPECT_EQ(r.ratio, 0);
    }
    // Empty boxes are no error; without an L1 wavelength the state stays 0.
    const SatelliteClassification r =
        classify_satellites(std::vector<double>{30, t}, std::vector<double>{100, 50}, {}, kCopper);
    EXPECT_FALSE(r.bad_boxes);
    EXPECT_EQ(r.satellite_state, 0);
    EXPECT_EQ(r.types, (std::vector<int32_t>{2, 3}));
}

TEST(SatelliteClassification, DoubletWavelengthsAndRatio) {
    const double t = line_at(30, 1.54056, 1.54439);
    struct Case {
        Radiation r;
        std::vector<int32_t> types;
        double ratio;
    };
    const Case cases[] = {
        {{1.5418, 1.54056, 1.54439, 0}, {2, 3}, 0.5},  // no ratio: 0.5 is taken and kept
        {{1.5418, 1.54056, 1.54439, 0.2}, {1, 1}, 0.2},
        {{1.5418, 0, 1.54439, 0}, {1, 1}, 0},          // no doublet without both wavelengths
        {{1.5418, 1.54056, 0, 0}, {1, 1}, 0},
    };
    for (const Case& c : cases) {
        const SatelliteClassification r =
            classify_satellites(std::vector<double>{30, t}, std::vector<double>{100, 50}, kCopperPreset, c.r);
        EXPECT_EQ(r.types, c.types);
        EXPECT_EQ(r.ratio, c.ratio);
        EXPECT_EQ(r.satellite_state, 1);
    }
}

// A ratio that is not positive (read from a file) is no ratio: 0.5 as for a ratio of 0, so a
// K-alpha2 line still has to be about half as strong as its K-alpha1 line.
TEST(SatelliteClassification, RatioNotPositiveCountsAsNone) {
    const double t = line_at(30, 1.54056, 1.54439);
    for (const double ratio : {0.0, -0.5, -1.0, -3.0}) {
        SCOPED_TRACE(ratio);
        const Radiation r{1.5418, 1.54056, 1.54439, ratio};
        const auto weak = classify_satellites(std::vector<double>{30, t}, std::vector<double>{100, 3}, kCopperPreset, r);
        EXPECT_EQ(weak.types, (std::vector<int32_t>{1, 1}));
        const auto half = classify_satellites(std::vector<double>{30, t}, std::vector<double>{100, 50}, kCopperPreset, r);
        EXPECT_EQ(half.types, (std::vector<int32_t>{2, 3}));
        EXPECT_EQ(half.ratio, 0.5);
    }
}

// Parents whose satellite has no angle, or whose intensity is 0, are passed over; the other
// peaks are still classified.
TEST(SatelliteClassification, ParentsWithoutSatellite) {
    const Radiation mo{0.7107, 0.7093, 0.71359, 0.5};
    const ContaminationBoxes mo_boxes{" 0.63229", " 1", " 1.025", " 0.5"};
    // Above about 87.8 degrees the 1.025 line of a molybdenum reflection has no angle.
    const double kb = line_at(40, 0.7107, 0.63229);
    const double t = line_at(100, 0.7093, 0.71359);
    EXPECT_EQ(classify({kb, 40, 100, t}, {1, 100, 100, 50}, mo_boxes, mo), (std::vector<int32_t>{4, 1, 2, 3}));
    // Zero intensities: no ratio with a zero parent.
    const double tc = line_at(30, 1.54056, 1.54439);
    EXPECT_EQ(classify({30, tc, 40}, {0, 0, 0}), (std::vector<int32_t>{1, 1, 1}));
    EXPECT_EQ(classify({30, tc}, {0, 50}), (std::vector<int32_t>{1, 1}));
    // Nothing to classify.
    EXPECT_TRUE(classify({}, {}).empty());
}

}  // namespace
}  // namespace torvan::test
