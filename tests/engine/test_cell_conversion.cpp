/*
 * Tests invert_cell, which swaps a cell in place between direct and reciprocal form in Params1
 * slots 3 to 8 (three lengths, then three angles in radians), returns the volume of the cell it
 * was given and, when an error array is passed, converts those errors as well. Results are checked
 * against closed forms, against a second call that must lead back to the start, and against an
 * independent inverse of the metric tensor with numerical error propagation. Degenerate cells must
 * return false and leave the cell and the volume as they were.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "cell_conversion.h"
#include "engine_test_support.h"

namespace torvan::engine {
namespace {

using torvan::test::kRad;

// Slots 0 to 2 stay zero; the angles are stored in radians.
Params1 cell(double a, double b, double c, double al, double be, double ga) {
    Params1 p{};
    p[3] = float(a), p[4] = float(b), p[5] = float(c);
    p[6] = float(al / kRad), p[7] = float(be / kRad), p[8] = float(ga / kRad);
    return p;
}

TEST(CellConversion, CubicCellAndBack) {
    Params1 p = cell(5, 5, 5, 90, 90, 90);
    float volume = 0;
    ASSERT_TRUE(invert_cell(p, nullptr, volume));
    // The first call returns the direct volume 5^3 = 125 and the second the volume of the
    // reciprocal cell it was given, 1/125.
    EXPECT_NEAR(volume, 125.0, 1e-4);
    for (int i = 3; i <= 5; ++i) EXPECT_NEAR(p[std::size_t(i)], 0.2, 1e-7);
    for (int i = 6; i <= 8; ++i) EXPECT_NEAR(p[std::size_t(i)] * kRad, 90.0, 1e-5);
    ASSERT_TRUE(invert_cell(p, nullptr, volume));
    EXPECT_NEAR(volume, 1.0 / 125.0, 1e-9);
    for (int i = 3; i <= 5; ++i) EXPECT_NEAR(p[std::size_t(i)], 5.0, 1e-6);
}

TEST(CellConversion, HexagonalReciprocal) {
    Params1 p = cell(3, 3, 5, 90, 90, 120);
    float volume = 0;
    ASSERT_TRUE(invert_cell(p, nullptr, volume));
    // 3 * 3 * 5 * sin 120 degrees = 38.9711; a* = 1/(3 sin 120) = 0.3849, c* = 1/5 and gamma* =
    // 180 - 120 = 60.
    EXPECT_NEAR(volume, 38.9711, 1e-4);
    EXPECT_NEAR(p[3], 1.0 / (3.0 * std::sin(120.0 / kRad)), 1e-7);  // 0.384900
    EXPECT_NEAR(p[4], 0.3849002, 1e-7);
    EXPECT_NEAR(p[5], 0.2, 1e-7);
    EXPECT_NEAR(p[8] * kRad, 60.0, 1e-5);
    EXPECT_NEAR(p[6] * kRad, 90.0, 1e-5);
}

TEST(CellConversion, TriclinicRoundTripLeavesZeroAndLambdaAlone) {
    Params1 p = cell(5.1, 6.3, 7.4, 82, 95, 103);
    p[1] = 0.25f, p[2] = 0.77f;
    const Params1 start = p;
    Params1 errors{};
    errors[1] = 3.0f, errors[2] = 4.0f;
    float v1 = 0, v2 = 0;
    ASSERT_TRUE(invert_cell(p, &errors, v1));
    ASSERT_TRUE(invert_cell(p, &errors, v2));
    // The volumes of a cell and of its reciprocal multiply to 1.
    EXPECT_NEAR(double(v1) * double(v2), 1.0, 1e-6);
    for (int i = 3; i <= 8; ++i) EXPECT_NEAR(p[std::size_t(i)], start[std::size_t(i)], 2e-6 * start[std::size_t(i)]);
    // Slots 1 and 2 and their errors lie outside the cell and stay as set.
    EXPECT_EQ(p[1], 0.25f);
    EXPECT_EQ(p[2], 0.77f);
    EXPECT_EQ(errors[1], 3.0f);
    EXPECT_EQ(errors[2], 4.0f);
    for (int i = 3; i <= 8; ++i) EXPECT_EQ(errors[std::size_t(i)], 0.0f);  // zero errors stay zero
}

// An independent conversion: the reciprocal metric tensor is the inverse of the direct one.
std::array<double, 6> reciprocal_by_metric(const std::array<double, 6>& c) {
    // Reciprocal lengths are square roots of the inverse metric's diagonal, and the angles are
    // arccosines of its normalised off-diagonal terms.
    const auto inv = torvan::test::inverse_metric(c[0], c[1], c[2], std::cos(c[3]), std::cos(c[4]), std::cos(c[5]));
    const double as = std::sqrt(inv[0][0]), bs = std::sqrt(inv[1][1]), cs = std::sqrt(inv[2][2]);
    return {as, bs, cs, std::acos(inv[1][2] / (bs * cs)), std::acos(inv[0][2] / (as * cs)), std::acos(inv[0][1] / (as * bs))};
}

TEST(CellConversion, ErrorsMatchFirstOrderPropagationOfIndependentErrors) {
    const std::array<double, 6> given = {5.1, 6.3, 7.4, 82 / kRad, 95 / kRad, 103 / kRad};
    const std::array<double, 6> sig = {0.002, 0.003, 0.001, 0.0004, 0.0007, 0.0002};
    Params1 p = cell(5.1, 6.3, 7.4, 82, 95, 103);
    Params1 errors{};
    for (int m = 0; m < 6; ++m) errors[std::size_t(m + 3)] = float(sig[std::size_t(m)]);
    float volume = 0;
    ASSERT_TRUE(invert_cell(p, &errors, volume));
    for (int i = 0; i < 6; ++i) {
        double var = 0;
        for (int m = 0; m < 6; ++m) {
            auto up = given, down = given;
            // Central differences with a step of one millionth of each parameter; squared
            // derivatives weighted by the variances add up as for independent errors.
            const double h = 1e-6 * given[std::size_t(m)];
            up[std::size_t(m)] += h, down[std::size_t(m)] -= h;
            const double d = (reciprocal_by_metric(up)[std::size_t(i)] - reciprocal_by_metric(down)[std::size_t(i)]) / (2 * h);
            var += d * d * sig[std::size_t(m)] * sig[std::size_t(m)];
        }
        EXPECT_NEAR(errors[std::size_t(i + 3)], std::sqrt(var), 1e-4 * std::sqrt(var)) << "parameter " << i;
        EXPECT_NEAR(p[std::size_t(i + 3)], reciprocal_by_metric(given)[std::size_t(i)], 1e-6);
    }
}

TEST(CellConversion, CubicLengthErrorIsASquaredTimesReciprocalError) {
    Params1 p = cell(0.25, 0.25, 0.25, 90, 90, 90);  // a reciprocal cell: a = 4
    Params1 errors{};
    errors[3] = errors[4] = errors[5] = 1e-5f;
    float volume = 0;
    ASSERT_TRUE(invert_cell(p, &errors, volume));
    EXPECT_NEAR(p[3], 4.0, 1e-6);
    // da = da* / a*^2 = 1e-5 / 0.0625 = 1.6e-4, that is a^2 = 16 times the reciprocal error.
    EXPECT_NEAR(errors[3], 16.0 * 1e-5, 1e-9);
}

TEST(CellConversion, DegenerateCellsAreRefusedAndLeftAsTheyWere) {
    // At 120 degrees cos = -0.5 and W = 1 - 3(0.25) + 2(-0.125) = 0; for 30, 30 and 90 degrees W =
    // 1 - 0.75 - 0.75 = -0.5.
    const Params1 cases[] = {
        cell(5, 5, 5, 120, 120, 120),  // flat: W = 0
        cell(5, 5, 5, 30, 30, 90),     // angles that close no cell: W < 0
        cell(0, 5, 5, 90, 90, 90),
        cell(-5, 5, 5, 90, 90, 90),
        cell(5, 5, 5, 0, 90, 90),
        cell(5, 5, 5, 200, 90, 90),
        cell(std::nan(""), 5, 5, 90, 90, 90),
    };
    for (const Params1& c : cases) {
        Params1 p = c;
        Params1 errors{};
        // -1 marks a volume that was never written.
        float volume = -1.0f;
        EXPECT_FALSE(invert_cell(p, &errors, volume)) << p[3] << " " << p[6] * kRad << " " << p[7] * kRad;
        EXPECT_EQ(volume, -1.0f);
        // NaN never equals itself, so that slot is accepted through isnan instead.
        for (int i = 3; i <= 8; ++i) EXPECT_TRUE(p[std::size_t(i)] == c[std::size_t(i)] || std::isnan(c[std::size_t(i)]));
    }
}

}  // namespace
}  // namespace torvan::engine
