// Peaks typed into the measured-reflections grid: the rows and the wavelength box read into
// a new list, every refusal with its exact text, and the list taking their place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyed_peaks.h"
#include "peak_editing.h"
#include "test_support.h"

namespace torvan::test {
namespace {

KeyedRow typed(const char* angle, const char* area = "") { return KeyedRow{angle, area, std::nullopt, std::nullopt}; }

TEST(ParseKeyedPeaks, RowsInOrderEmptyAreaIs100) {
    const std::vector<KeyedRow> rows{typed(" 30 "), typed(""), typed("20", " 55"), typed("40", "")};
    const auto read = parse_keyed_peaks(" 1.54056", rows, false);
    ASSERT_TRUE(read) << read.refusal();
    EXPECT_EQ(read.value().lambda, 1.54056);
    EXPECT_EQ(read.value().two_theta, (std::vector<double>{30, 20, 40}));
    EXPECT_EQ(read.value().area, (std::vector<double>{100, 55, 100}));
}

TEST(ParseKeyedPeaks, ThetaModeDoublesTheTypedAngle) {
    const std::vector<KeyedRow> rows{typed("10")};
    const auto read = parse_keyed_peaks("1.54056", rows, true);
    ASSERT_TRUE(read);
    EXPECT_EQ(read.value().two_theta, std::vector<double>{20});
}

// A cell the user did not edit stands for the exact peak it showed, not its rounded text.
TEST(ParseKeyedPeaks, UneditedCellsKeepTheirPeak) {
    std::vector<KeyedRow> rows{typed(" 20.123", "     33"), typed("31.5")};
    rows[0].kept_two_theta = 20.12345678;
    rows[0].kept_area = 33.3333;
    const auto read = parse_keyed_peaks("1.54056", rows, true);  // theta mode: the kept value is 2-theta
    ASSERT_TRUE(read);
    EXPECT_EQ(read.value().two_theta, (std::vector<double>{20.12345678, 63.0}));
    EXPECT_EQ(read.value().area, (std::vector<double>{33.3333, 100}));
}

TEST(ParseKeyedPeaks, Refusals) {
    struct Case {
        const char* lambda;
        std::vector<KeyedRow> rows;
        bool theta;
        std::string message;
    };
    const std::string outside_2theta = "A peak angle must lie between 0 and 180 degrees 2-theta.";
    const std::string outside_theta = "A peak angle must lie between 0 and 90 degrees theta.";
    const Case cases[] = {
        {"", {typed("20")}, false, "Error on Lambda"},
        {"1,54", {typed("20")}, false, "Error on Lambda"},
        {" 0.000", {typed("20")}, false, "Type first the wavelength"},
        // The wavelength is checked even when no angle is typed.
        {"abc", {typed("")}, false, "Error on Lambda"},
        {"1.5", {typed("20"), typed(""), typed("2O")}, false, "Error at  row,3"},
        {"1.5", {typed("20"), typed("25", "1e")}, false, "Error at  row,2"},
        // No d-spacing at 0 degrees, in either mode.
        {"1.5", {typed("0")}, false, "Error at  row,1\n" + outside_2theta},
        {"1.5", {typed("20"), typed("-0")}, true, "Error at  row,2\n" + outside_theta},
        {"1.5", {typed("1e999")}, false, "Error at  row,1"},
        // A theta angle with a d-spacing but no 2-theta: doubled, -1e308 is -infinity.
        {"1.5", {typed("20"), typed("-1e308")}, true, "Error at  row,2\n" + outside_theta},
        // Angles no measurement gives, and a negative wavelength.
        {"1.5", {typed("-20")}, false, "Error at  row,1\n" + outside_2theta},
        {"1.5", {typed("20"), typed("360")}, false, "Error at  row,2\n" + outside_2theta},
        {"1.5", {typed("180")}, false, "Error at  row,1\n" + outside_2theta},
        {"1.5", {typed("95")}, true, "Error at  row,1\n" + outside_theta},
        {"-1.5418", {typed("20")}, false, "Error on Lambda\nThe wavelength must be greater than 0."},
    };
    for (const Case& c : cases) {
        const auto read = parse_keyed_peaks(c.lambda, c.rows, c.theta);
        ASSERT_FALSE(read) << c.message;
        EXPECT_EQ(read.refusal(), c.message);
    }
}

TEST(ParseKeyedPeaks, AtMost500Peaks) {
    std::vector<KeyedRow> rows(500, typed("20"));
    EXPECT_TRUE(parse_keyed_peaks("1.5", rows, false));
    rows.push_back(typed("21"));
    const auto read = parse_keyed_peaks("1.5", rows, false);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.refusal(), kTooManyPeaks);
}

class TakeKeyedPeaks : public CoreTest {};

TEST_F(TakeKeyedPeaks, ReplaceTheListAndSetTheRanges) {
    peaks.peak_int_scale = 20;
    peak_search_state.satellite_state = 2;
    take_keyed_peaks(KeyedPeaks{1.54056, {30, 20, 40}, {100, 100, 7}});
    EXPECT_EQ(work_values.work_lambda, 1.54056);
    EXPECT_EQ(peaks.peak_count, 3);
    EXPECT_EQ(peaks.peak_angle[2], 20.0);
    EXPECT_EQ(peaks.peak_intensity[3], 7.0);
    EXPECT_EQ(peaks.peak_int_scale, 1.0);
    EXPECT_EQ(peak_type[3], 1);
    EXPECT_EQ(peak_search_state.satellite_state, 0);
    EXPECT_EQ(work_values.angle_min, 18.0);
    EXPECT_EQ(work_values.full_angle_min, 18.0);
    EXPECT_EQ(work_values.angle_max, 42.0);
    EXPECT_EQ(work_values.full_angle_max, 42.0);
}

// No typed angle: the ranges a file or profile gave stay (not 188 to 2).
TEST_F(TakeKeyedPeaks, NoPeakKeepsTheRanges) {
    peaks.peak_count = 2;
    peaks.peak_lambda = 1.5418;
    peaks.peak_anode = "Cu";
    work_values.angle_min = work_values.full_angle_min = 5;
    work_values.angle_max = work_values.full_angle_max = 80;
    const TWorkValues before = work_values;
    take_keyed_peaks(KeyedPeaks{before.work_lambda, {}, {}});
    EXPECT_EQ(work_values, before);
    EXPECT_EQ(peaks.peak_count, 0);
    EXPECT_EQ(peaks.peak_lambda, 0.0);
    EXPECT_TRUE(peaks.peak_anode.empty());
}

}  // namespace
}  // namespace torvan::test
