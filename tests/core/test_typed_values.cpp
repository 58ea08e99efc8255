// Values typed into boxes that no measurement can have: wavelengths, peak angles, the limits
// of a range and cells, each refused with the reason in words.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "angle_range.h"
#include "typed_values.h"

namespace torvan::test {
namespace {

const std::string kNoWavelength = "The wavelength must be greater than 0.";

TEST(TypedValues, Wavelength) {
    for (double ok : {1.5418, 0.7107, 1e-6}) EXPECT_EQ(wavelength_fault(ok), std::nullopt) << ok;
    for (double bad : {0.0, -0.0, -1.5418}) EXPECT_EQ(wavelength_fault(bad), kNoWavelength) << bad;
}

TEST(TypedValues, PeakAngleLiesStrictlyInsideTheHalfTurn) {
    const struct {
        double two_theta;
        bool theta;
        std::optional<std::string> fault;
    } cases[] = {
        {20, false, std::nullopt},
        {179.99, false, std::nullopt},
        {0.01, false, std::nullopt},
        {0, false, "A peak angle must lie between 0 and 180 degrees 2-theta."},
        {-20, false, "A peak angle must lie between 0 and 180 degrees 2-theta."},
        {180, false, "A peak angle must lie between 0 and 180 degrees 2-theta."},
        {360, false, "A peak angle must lie between 0 and 180 degrees 2-theta."},
        {178, true, std::nullopt},  // theta 89
        {190, true, "A peak angle must lie between 0 and 90 degrees theta."},  // theta 95
    };
    for (const auto& c : cases) EXPECT_EQ(peak_angle_fault(c.two_theta, c.theta), c.fault) << c.two_theta;
}

TEST(TypedValues, OneRuleForATypedRange) {
    const std::string low_out = "Low box\nAn angle limit must lie from 0 to 180 degrees 2-theta.";
    const std::string high_out = "High box\nAn angle limit must lie from 0 to 180 degrees 2-theta.";
    const struct {
        double min, max;
        bool theta;
        std::optional<std::string> refusal;
    } cases[] = {
        {10, 70, false, std::nullopt},
        {0, 180, false, std::nullopt},  // the limits themselves may be typed
        {60, 20, false, range_msg::kNotIncreasing},
        {20, 20, false, range_msg::kNotIncreasing},
        {-5, 70, false, low_out},
        {10, 190, false, high_out},
        {-5, -10, false, low_out},  // the limit first, then the order
        {0, 180, true, std::nullopt},  // theta 0 to 90
        {20, 190, true, "High box\nAn angle limit must lie from 0 to 90 degrees theta."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + " " + std::to_string(c.max));
        EXPECT_EQ(typed_range_refusal(c.min, c.max, c.theta, "Low box", "High box"), c.refusal);
    }
}

TEST(TypedValues, CellLengthsAnglesAndShape) {
    const std::string length = "A cell length must be greater than 0.";
    const std::string angle = "A cell angle must lie between 0 and 180 degrees.";
    const std::string shape =
        "The angles alpha, beta and gamma make no cell: each must be smaller than the sum of the other two, "
        "and the three together smaller than 360 degrees.";
    const struct {
        TCell cell;
        std::optional<std::string> fault;
    } cases[] = {
        {{4, 4, 4, 90, 90, 90}, std::nullopt},
        {{3, 3, 5, 90, 90, 120}, std::nullopt},
        {{5, 6, 7, 60, 60, 119}, std::nullopt},
        {{5, 6, 7, 100, 110, 120}, std::nullopt},
        {{-4, 4, 4, 90, 90, 90}, length},
        {{4, 4, 0, 90, 90, 90}, length},
        {{5, 6, 7, 200, 90, 90}, angle},
        {{5, 6, 7, 90, 180, 90}, angle},
        {{5, 6, 7, 90, 90, -90}, angle},
        {{5, 5, 5, 120, 120, 120}, shape},  // flat: the three sum to 360
        {{5, 5, 5, 130, 130, 130}, shape},
        {{5, 6, 7, 60, 60, 150}, shape},  // 150 is more than 60 + 60
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.cell.alpha) + " " + std::to_string(c.cell.beta) + " " + std::to_string(c.cell.gamma));
        EXPECT_EQ(cell_fault(c.cell), c.fault);
    }
}

// Three angles make a cell exactly when each is smaller than the sum of the other two and
// the three sum to less than 360 degrees (the faces of a trihedral corner).
TEST(TypedValues, AnglesMakeACellAsTheFacesOfACorner) {
    for (int alpha = 5; alpha < 180; alpha += 7)
        for (int beta = 3; beta < 180; beta += 11)
            for (int gamma = 2; gamma < 180; gamma += 13) {
                const int margins[4] = {beta + gamma - alpha, alpha + gamma - beta, alpha + beta - gamma,
                                        360 - alpha - beta - gamma};
                bool corner = true, near_edge = false;
                for (int m : margins) {
                    corner = corner && m > 0;
                    near_edge = near_edge || m == 0;
                }
                if (near_edge) continue;  // on the edge the truncated radian decides
                EXPECT_EQ(!cell_angles_fault(alpha, beta, gamma), corner) << alpha << ' ' << beta << ' ' << gamma;
            }
}

}  // namespace
}  // namespace torvan::test
