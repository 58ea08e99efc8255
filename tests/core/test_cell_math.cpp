/*
 * Checks the cell math. find_crystal_system picks a system code from the six cell values, using
 * tolerances on lengths and angles. compute_reciprocal_cell fills recip_cell and b_matrix, with
 * angles converted by the truncated constant kDegPerRad. Its B matrix is checked against 1/d² from
 * the inverse direct metric tensor and against reference d-spacings. Cells that are no cell throw
 * ArithmeticError with a message in words and leave the earlier reciprocal results in place.
 */
#include <cmath>

#include "angles.h"
#include "cell_math.h"
#include "metric_tensor.h"
#include "test_support.h"

namespace torvan {
namespace {

using test::CoreTest;

// The before code shows the result does not lean on the old code. Lengths 1 and 1.0009 count as
// equal but 1 and 1.0018 do not, and 89.99999 already counts as not 90.
TEST_F(CoreTest, CrystalSystemFromTheCell) {
    struct Case { TCell cell; const char* before; const char* after; };
    const Case cases[] = {
        {{5, 5, 5, 90, 90, 90}, "TRIC", "CUBI"},
        {{4, 4, 6, 90, 90, 90}, "TRIC", "QUAD"},
        {{4, 6, 6, 90, 90, 90}, "CUBI", "ORTH"},  // b = c, a differs: never the stale code
        {{4, 6, 6, 90, 90, 90}, "HEXA", "ORTH"},
        {{4, 6, 4, 90, 90, 90}, "TRIC", "ORTH"},
        {{3, 4, 5, 90, 90, 90}, "TRIC", "ORTH"},
        {{3, 4, 5, 90, 90, 120}, "TRIC", "HEXA"},
        {{5, 5, 5, 80, 80, 80}, "TRIC", "RHOM"},
        {{5, 5, 5, 90, 100, 90}, "TRIC", "RHOM"},
        {{5, 6, 7, 90, 100.5, 90}, "TRIC", "MONO"},
        {{5, 6, 7, 100, 90, 90}, "MONO", "TRIC"},
        {{5, 5, 5, 89.99999, 90, 90}, "CUBI", "RHOM"},
        {{5, 6, 7, 89.99999, 90, 90}, "CUBI", "TRIC"},
        // a near b and b near c, but a and c 0.0018 apart: no rule decides
        {{1, 1.0009, 1.0018, 90, 90, 90}, "MONO", "MONO"},
    };
    for (const auto& c : cases) {
        crystal.cell = c.cell;
        crystal.system_code = c.before;
        find_crystal_system();
        EXPECT_EQ(crystal.system_code, c.after)
            << c.cell.a << ' ' << c.cell.b << ' ' << c.cell.c << ' ' << c.cell.alpha << ' ' << c.cell.beta << ' '
            << c.cell.gamma;
    }
}

TEST_F(CoreTest, CubicReciprocalCellCarriesTheTruncatedConstant) {
    // The reciprocal lengths are 1/5 = 0.2.
    crystal.cell = {5, 5, 5, 90, 90, 90};
    compute_reciprocal_cell();
    const TCell& r = crystal.recip_cell;
    EXPECT_NEAR(r.a, 0.2, 1e-9);
    EXPECT_NEAR(r.b, 0.2, 1e-9);
    EXPECT_NEAR(r.c, 0.2, 1e-9);
    // cos(90 / 57.2957 rad) is about -2.18e-6, so the angles come out just below 90.
    EXPECT_NEAR(r.alpha, 89.99975, 1e-5);
    EXPECT_NEAR(r.beta, 89.99975, 1e-5);
    EXPECT_NEAR(r.gamma, 89.99975, 1e-5);
    // Entries below the diagonal are exact zeros; only b[0][1] picks up the stray cosine, close to
    // 0.2 × 2.18e-6 = 4.36e-7.
    const auto& b = crystal.b_matrix;
    EXPECT_NEAR(b[0][0], 0.2, 1e-9);
    EXPECT_NEAR(b[1][1], 0.2, 1e-9);
    EXPECT_NEAR(b[2][2], 0.2, 1e-9);
    EXPECT_NEAR(b[0][1], 4.36e-7, 0.02e-7);
    EXPECT_EQ(b[1][0], 0);
    EXPECT_EQ(b[2][0], 0);
    EXPECT_EQ(b[2][1], 0);
}

// 1/d^2 from the inverse of the direct metric tensor, angles converted with the same constant.
double inv_d2_from_metric(const TCell& c, int h, int k, int l) {
    // Converts with the same kDegPerRad so that the 1e-9 comparison with B is not thrown off by
    // the truncated constant.
    const double r = 1 / kDegPerRad;
    const auto gs = test::inverse_metric(c.a, c.b, c.c, std::cos(c.alpha * r), std::cos(c.beta * r), std::cos(c.gamma * r));
    return test::inv_d2(gs, h, k, l);
}

TEST_F(CoreTest, BMatrixGivesTheMetricOfTheReciprocalLattice) {
    // The cells cover two triclinic cells, a monoclinic cell with beta 130, and an acute
    // rhombohedral cell.
    const TCell cells[] = {{7, 8, 9, 60, 70, 80}, {5.1, 6.3, 11.9, 101.3, 97.2, 84.4}, {10, 12, 14, 90, 130, 90},
                           {6.375, 6.375, 6.375, 46.1, 46.1, 46.1}};
    const int hkl[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}, {-2, 1, 4}, {3, -3, 1},
                          {-1, -1, 2}, {4, 0, -3}, {2, 2, 2}, {-5, 3, 1}, {0, -4, 7}, {6, 1, -1}};
    for (const TCell& cell : cells) {
        crystal.cell = cell;
        compute_reciprocal_cell();
        const auto& b = crystal.b_matrix;
        for (const auto& m : hkl) {
            double x[3] = {0, 0, 0};
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) x[i] += b[i][j] * m[j];
            // Squared length of B·hkl, which must match hᵀG⁻¹h for every index triple.
            const double got = x[0] * x[0] + x[1] * x[1] + x[2] * x[2];
            const double want = inv_d2_from_metric(cell, m[0], m[1], m[2]);
            EXPECT_NEAR(got / want, 1, 1e-9) << cell.alpha << " (" << m[0] << ' ' << m[1] << ' ' << m[2] << ')';
        }
    }
}

TEST_F(CoreTest, TriclinicDSpacingsAgreeWithAnExactComputation) {
    // d of the cell (7, 8, 9, 60, 70, 80) with exact degrees; the truncated constant moves
    // them by about 1e-6 relative.
    crystal.cell = {7, 8, 9, 60, 70, 80};
    compute_reciprocal_cell();
    struct Ref { int h, k, l; double d; };
    const Ref refs[] = {{1, 0, 0, 6.577814}, {1, 2, 3, 2.871312}, {-2, 1, 4, 1.530726}, {3, -3, 1, 1.518619}};
    for (const auto& r : refs) {
        const auto& b = crystal.b_matrix;
        const int m[3] = {r.h, r.k, r.l};
        double x[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) x[i] += b[i][j] * m[j];
        // d is 1/|B·hkl|, held against references at 1e-5, which covers the shift of about 1e-6.
        const double d = 1 / std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
        EXPECT_NEAR(d / r.d, 1, 1e-5) << r.h << ' ' << r.k << ' ' << r.l;
    }
}

// A cell that is none is said in words, whatever gave it (a file, a refinement, the page),
// and the reciprocal cell and B matrix stay as they were.
TEST_F(CoreTest, DegenerateCellsThrowAndKeepTheOldReciprocalCell) {
    // A valid 4 Å cube is computed first, so each failing case can show that its results survive.
    crystal.cell = {4, 4, 4, 90, 90, 90};
    compute_reciprocal_cell();
    const TCell recip_before = crystal.recip_cell;
    const auto b_before = crystal.b_matrix;
    const std::string length = "A cell length must be greater than 0.";
    const std::string angle = "A cell angle must lie between 0 and 180 degrees.";
    const std::string shape =
        "The angles alpha, beta and gamma make no cell: each must be smaller than the sum of the other two, "
        "and the three together smaller than 360 degrees.";
    // 60+60 is less than 150, and 120×3 is 360, which is not less than 360, so both fail the shape
    // rule. 0 and 180 lie outside the open angle range, and 0 or negative lengths fail the length
    // rule.
    const struct {
        TCell cell;
        std::string message;
    } cases[] = {
        {{5, 5, 5, 60, 60, 150}, shape},  {{5, 5, 5, 180, 90, 90}, angle},   {{5, 5, 5, 0, 90, 90}, angle},
        {{0, 5, 5, 90, 90, 90}, length},  {{5, 5, 5, 90, 90, 0}, angle},     {{5, 5, 5, 120, 120, 120}, shape},
        {{-4, -4, -4, 90, 90, 90}, length}, {{5, 6, 7, 200, 90, 90}, angle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        crystal.cell = c.cell;
        try {
            compute_reciprocal_cell();
            // Reached only if nothing was thrown: the degenerate cell was accepted.
            ADD_FAILURE() << "taken: " << c.cell.a << ' ' << c.cell.alpha << ' ' << c.cell.beta << ' ' << c.cell.gamma;
        } catch (const ArithmeticError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        // Only recip_cell and b_matrix are held to their earlier values; crystal.cell keeps the
        // degenerate cell set above.
        EXPECT_EQ(crystal.recip_cell, recip_before);
        EXPECT_EQ(crystal.b_matrix, b_before);
    }
}

}  // namespace
}  // namespace torvan
