/*
 * Checks the packed symmetric-matrix inverse, the Bragg-angle model with its derivatives, and the
 * least-squares driver against independent arithmetic. matinv results are compared with a plain
 * double Gauss-Jordan inverse, and bragg_theta derivatives with central differences. least_squares
 * runs on cubic states whose observed angles come from the model itself. Packed matrices,
 * parameter arrays and reflection arrays are indexed from 1 throughout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine_test_support.h"
#include "least_squares.h"

namespace torvan::engine {
namespace {

using torvan::test::kRad;

// Copies only the upper triangle, diagonal included, row by row into packed float storage, so the
// lower half of the input is never read and must mirror the upper.
PackedMatrix pack(const std::vector<std::vector<double>>& m) {
    PackedMatrix a{};
    const int n = int(m.size());
    for (int i = 1; i <= n; ++i)
        for (int j = i; j <= n; ++j) a[std::size_t(packed_position(i, j, n))] = float(m[std::size_t(i - 1)][std::size_t(j - 1)]);
    return a;
}

// Gauss-Jordan in double, independent of the packed square-root method.
std::vector<std::vector<double>> inverse(std::vector<std::vector<double>> m) {
    const std::size_t n = m.size();
    std::vector<std::vector<double>> r(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i) r[i][i] = 1.0;
    // There are no row exchanges; every case below is diagonally dominant (10 > 2+1+3 in the first
    // row of the order-4 case), so each pivot d stays non-zero.
    for (std::size_t c = 0; c < n; ++c) {
        const double d = m[c][c];
        for (std::size_t j = 0; j < n; ++j) m[c][j] /= d, r[c][j] /= d;
        for (std::size_t i = 0; i < n; ++i)
            if (i != c) {
                const double f = m[i][c];
                for (std::size_t j = 0; j < n; ++j) m[i][j] -= f * m[c][j], r[i][j] -= f * r[c][j];
            }
    }
    return r;
}

// Positions are counted from 1 along each row of the upper triangle: order 3 gives (1,1)..(1,3) as
// 1..3, (2,2) and (2,3) as 4 and 5, and (3,3) as 6; the last position of order 7 is 7*8/2 = 28.
TEST(Matinv, PackedPositionsRunRowByRow) {
    EXPECT_EQ(packed_position(1, 1, 3), 1);
    EXPECT_EQ(packed_position(1, 3, 3), 3);
    EXPECT_EQ(packed_position(2, 2, 3), 4);
    EXPECT_EQ(packed_position(2, 3, 3), 5);
    EXPECT_EQ(packed_position(3, 3, 3), 6);
    EXPECT_EQ(packed_position(7, 7, 7), 28);
}

TEST(Matinv, InvertsPositiveDefiniteMatrices) {
    const std::vector<std::vector<std::vector<double>>> cases = {
        {{4, 2}, {2, 3}},
        {{6, 1, 2}, {1, 5, -1}, {2, -1, 4}},
        {{10, 2, -1, 3}, {2, 8, 1, 0.5}, {-1, 1, 7, -2}, {3, 0.5, -2, 9}},
        {{9, 1, 0, 0, 1, 0, 2}, {1, 8, 1, 0, 0, 1, 0}, {0, 1, 7, 1, 0, 0, 1}, {0, 0, 1, 6, 1, 0, 0},
         {1, 0, 0, 1, 9, 1, 0}, {0, 1, 0, 0, 1, 8, 1}, {2, 0, 1, 0, 0, 1, 10}},
    };
    for (const auto& m : cases) {
        const int n = int(m.size());
        PackedMatrix a = pack(m);
        ASSERT_EQ(matinv(a, n), 0) << "order " << n;
        const auto want = inverse(m);
        for (int i = 1; i <= n; ++i)
            for (int j = i; j <= n; ++j) {
                const double w = want[std::size_t(i - 1)][std::size_t(j - 1)];
                // Relative tolerance of 1e-5 with a floor at magnitude 0.1: an entry of 0.25 may
                // differ by 2.5e-6, one near zero by 1e-6.
                EXPECT_NEAR(a[std::size_t(packed_position(i, j, n))], w, 1e-5 * std::max(std::fabs(w), 0.1))
                    << "order " << n << " (" << i << "," << j << ")";
            }
    }
}

TEST(Matinv, RefusesWhatIsNotPositiveDefinite) {
    // The first pivot is 1 and the second is 1 - 2*2/1 = -3, which the square-root step refuses;
    // the 3 returned matches the packed position of (2,2), as 1 matches (1,1) below.
    PackedMatrix a = pack({{1, 2}, {2, 1}});
    EXPECT_EQ(matinv(a, 2), 3);  // stops at the pivot (2,2)
    PackedMatrix empty{};
    EXPECT_EQ(matinv(empty, 0), 1);
    PackedMatrix with_nan = pack({{4, 1}, {1, std::nan("")}});
    EXPECT_NE(matinv(with_nan, 2), 0);
    // Order 1 gets the same test: zero, negative and NaN are refused.
    for (double v : {0.0, -2.0, std::nan("")}) {
        PackedMatrix one = pack({{v}});
        EXPECT_EQ(matinv(one, 1), 1) << v;
    }
    PackedMatrix four = pack({{4}});
    EXPECT_EQ(matinv(four, 1), 0);
    EXPECT_EQ(four[1], 0.25f);
}

// p[1] is the shift term, with its value chosen by the shift model; p[3]..p[5] are the inverse
// cell lengths, and p[6]..p[8] are angles turned into radians with kRad.
Params1 triclinic_reciprocal(bool eccentric) {
    Params1 p{};
    p[1] = eccentric ? 0.0011f : 0.0007f;
    p[2] = 0.770299f;
    p[3] = 0.2043f, p[4] = 0.1652f, p[5] = 0.1391f;
    p[6] = float(97.5 / kRad), p[7] = float(84.2 / kRad), p[8] = float(76.9 / kRad);
    return p;
}

TEST(ThetaModel, DerivativesMatchCentralDifferences) {
    for (int shift : {int(kConstantShift), int(kEccentricity)}) {
        const Params1 p = triclinic_reciprocal(shift == kEccentricity);
        for (auto [h, k, l] : {std::tuple{1, 2, -3}, std::tuple{0, 1, 1}, std::tuple{2, -1, 0}, std::tuple{-3, 2, 2}}) {
            const float obs = 0.4f;
            double theta = 0, deriv[9] = {};
            ASSERT_EQ(bragg_theta(ModelPoint(p), h, k, l, obs, shift, theta, deriv), ModelStatus::ok);
            for (int j = 1; j <= 8; ++j) {
                Params1 up = p, down = p;
                // The step is 1e-3 of the value, with a floor of 1e-5: p[3] = 0.2043 gets
                // 2.043e-4, while p[1] = 0.0007 would get 7e-7 and so takes 1e-5.
                const float step = std::max(1e-3f * std::fabs(p[std::size_t(j)]), 1e-5f);
                up[std::size_t(j)] += step, down[std::size_t(j)] -= step;
                double tu = 0, td = 0;
                bragg_theta(ModelPoint(up), h, k, l, obs, shift, tu, nullptr);
                bragg_theta(ModelPoint(down), h, k, l, obs, shift, td, nullptr);
                // Divides by the float values actually reached rather than by 2*step, because
                // adding the step to a float rounds it.
                const double numeric = (tu - td) / (double(up[std::size_t(j)]) - double(down[std::size_t(j)]));
                EXPECT_NEAR(deriv[j], numeric, 1e-4 * std::max(std::fabs(numeric), 1e-3))
                    << "D" << j << " of " << h << k << l << " shift model " << shift;
            }
        }
    }
}

TEST(ThetaModel, RefusesReflectionsWithoutABraggAngle) {
    Params1 p = triclinic_reciprocal(false);
    double theta = 0;
    EXPECT_EQ(bragg_theta(ModelPoint(p), 0, 0, 0, 0.3f, kConstantShift, theta, nullptr), ModelStatus::zero_q);
    EXPECT_EQ(bragg_theta(ModelPoint(p), 9, 9, 9, 0.3f, kConstantShift, theta, nullptr), ModelStatus::sin_above_one);
    p[2] = std::nanf("");
    EXPECT_EQ(bragg_theta(ModelPoint(p), 1, 0, 0, 0.3f, kConstantShift, theta, nullptr), ModelStatus::not_finite);
}

// A cubic state with exact data, a* and the zero free.
RefineState cubic_state(const std::vector<torvan::test::Hkl>& refl) {
    RefineState s;
    s.constraint_code = kAllLengthsEqual;
    s.shift_model = kConstantShift;
    s.param = {0, 0.0005f, 0.770299f, 1 / 4.15689f, 1 / 4.15689f, 1 / 4.15689f, float(90 / kRad), float(90 / kRad), float(90 / kRad)};
    s.refl_count = int(refl.size());
    for (int i = 1; i <= s.refl_count; ++i) {
        const auto& r = refl[std::size_t(i - 1)];
        s.h[std::size_t(i)] = r.h, s.k[std::size_t(i)] = r.k, s.l[std::size_t(i)] = r.l;
        s.weights[std::size_t(i)] = 1.0f;
        double theta = 0;
        // Each observed angle comes from the model at the starting parameters, so the start is
        // already the exact solution.
        bragg_theta(ModelPoint(s.param), r.h, r.k, r.l, 0.0f, kConstantShift, theta, nullptr);
        s.obs_theta[std::size_t(i)] = float(theta);
    }
    // Only the shift (index 1) and the first length (index 3) are free; kAllLengthsEqual makes
    // lengths 4 and 5 follow 3.
    s.free_count = 2;
    s.free_index[1] = 1, s.free_index[2] = 3;
    s.free_param[1] = s.param[1], s.free_param[2] = s.param[3];
    return s;
}

TEST(LeastSquares, AlwaysMakesTenEvaluationsAndAnExactStartStays) {
    RefineState s = cubic_state({{0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {0, 0, 2}, {0, 1, 2}, {1, 1, 2}});
    int calls = 0;
    ModelStatus ms{};
    const LsqStatus st = least_squares(s, [&] { ++calls; return theta_model(s); }, ms);
    ASSERT_EQ(st, LsqStatus::ok);
    // There are ten evaluations even though the start is exact and no pass is counted.
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(s.pass_count, 0);
    EXPECT_NEAR(s.free_param[2], 1 / 4.15689f, 1e-7 / 4.15689);
    EXPECT_NEAR(s.free_param[1], 0.0005f, 1e-8);
    EXPECT_GT(s.work_matrix(1, 1), 0.0f);  // the inverse's diagonal is left in A(j, j)
    EXPECT_GT(s.work_matrix(2, 2), 0.0f);
}

TEST(LeastSquares, TiedLengthsMoveWithTheSumOfTheirColumns) {
    // Only reflections with h = 0: a*'s own column is zero, the tied one is not.
    RefineState s = cubic_state({{0, 0, 1}, {0, 1, 1}, {0, 0, 2}, {0, 1, 2}, {0, 2, 2}});
    // The fit can reach 4.15689 only because the columns of the tied lengths 4 and 5 are added to
    // index 3's zero column.
    s.free_param[2] = 1 / 4.17f;  // start off the truth
    ModelStatus ms{};
    ASSERT_EQ(least_squares(s, [&] { return theta_model(s); }, ms), LsqStatus::ok);
    EXPECT_NEAR(1.0 / s.free_param[2], 4.15689, 4.15689e-6);
    EXPECT_EQ(s.param[4], s.param[3]);
    EXPECT_EQ(s.param[5], s.param[3]);
}

TEST(LeastSquares, ModelFailureStopsTheRefinement) {
    // The (0,0,0) reflection has no Bragg angle, so the model fails with zero_q and least_squares
    // passes that status out through ms.
    RefineState s = cubic_state({{0, 0, 1}, {0, 0, 0}, {1, 1, 1}});
    ModelStatus ms{};
    EXPECT_EQ(least_squares(s, [&] { return theta_model(s); }, ms), LsqStatus::model_failed);
    EXPECT_EQ(ms, ModelStatus::zero_q);
}

}  // namespace
}  // namespace torvan::engine
