// The Savitzky-Golay tables against a least-squares quadratic fit, and the filter on
// sampled polynomials.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "errors.h"
#include "savitzky_golay.h"

namespace torvan {
namespace {

// Weights of y_j (j = -hw..hw) in the least-squares value at 0, first derivative at 0 and
// second derivative of the quadratic fitted to the window: rows of (X'X)^-1 X'.
std::array<std::vector<double>, 3> least_squares_weights(int hw) {
    // The normal matrix X'X of a quadratic fit over x = -hw..hw holds only power sums, so five
    // sums fill all nine entries. For hw = 2 they are {5, 0, 10, 0, 34}; odd sums vanish on the
    // symmetric window.
    double s[5] = {};  // sums of x^0..x^4
    for (int x = -hw; x <= hw; ++x)
        for (int p = 0, xp = 1; p < 5; ++p, xp *= x) s[p] += xp;
    const double m[3][3] = {{s[0], s[1], s[2]}, {s[1], s[2], s[3]}, {s[2], s[3], s[4]}};
    // Cofactor expansion along the first row.
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    double inv[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Cyclic indices make each 2x2 minor carry its cofactor sign. Taking rows from c and
            // columns from r transposes the cofactor matrix, which the inverse needs.
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            inv[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
        }
    std::array<std::vector<double>, 3> w;
    for (int x = -hw; x <= hw; ++x) {
        const double basis[3] = {1.0, double(x), double(x) * x};
        for (int k = 0; k < 3; ++k) {
            double v = 0;
            // Row k of the inverse dotted with (1, x, x^2) gives the weight of y_x in coefficient
            // k of a + b x + c x^2.
            for (int c = 0; c < 3; ++c) v += inv[k][c] * basis[c];
            w[static_cast<std::size_t>(k)].push_back(k == 2 ? 2 * v : v);  // second derivative = 2c
        }
    }
    return w;
}

// Window m has 2m+3 points (5 to 13), so m starts at index 1 and hw = m+1. Integer row[j] over its
// norm must equal the fitted weight, and slots beyond the window must be zero.
TEST(SavitzkyGolay, TablesAreTheLeastSquaresQuadratic) {
    for (int m = 1; m <= 5; ++m) {
        const int hw = m + 1;
        const auto w = least_squares_weights(hw);
        for (int order = 0; order <= 2; ++order) {
            SCOPED_TRACE(testing::Message() << "window " << 2 * m + 3 << " order " << order);
            const auto& row = sg_coefficients[order][m];
            for (int j = 1; j <= 13; ++j) {
                if (j <= 2 * m + 3)
                    EXPECT_NEAR(double(row[j]) / sg_norms[order][m], w[order][j - 1], 1e-13) << j;
                else
                    EXPECT_EQ(row[j], 0) << j;
            }
        }
    }
    // Spot checks: 35 is the five-point smoothing norm, and 1001 the thirteen-point
    // second-derivative norm.
    EXPECT_EQ(sg_norms[0][1], 35);
    EXPECT_EQ(sg_norms[2][5], 1001);
}

class SgFilter : public ::testing::Test {
protected:
    // make_unique value-initialises both series, so each test starts from zeros.
    std::unique_ptr<SgSeries> in = std::make_unique<SgSeries>();
    std::unique_ptr<SgSeries> out = std::make_unique<SgSeries>();
};

// a + b i + c i^2 is reproduced exactly; its derivatives are b + 2 c i and 2 c per step.
TEST_F(SgFilter, SampledQuadratic) {
    const double a = 3.5, b = -0.75, c = 0.125;
    const int n = 200;
    for (int i = 1; i <= n; ++i) (*in)[i] = a + b * i + c * i * i;
    (*in)[0] = 1e9;  // never read
    for (int m = 1; m <= 5; ++m) {
        const int hw = m + 1;
        for (int order = 0; order <= 2; ++order) {
            SCOPED_TRACE(testing::Message() << "m " << m << " order " << order);
            // Filling with -1 reveals which slots the filter wrote: slot 0 must become 0 and n+1
            // must stay -1.
            out->fill(-1);
            savitzky_golay(*in, n, m, order, *out);
            auto expected = [&](int i) { return order == 0 ? a + b * i + c * i * i : order == 1 ? b + 2 * c * i : 2 * c; };
            EXPECT_EQ((*out)[0], 0);
            // Only points with hw neighbours on each side are checked against the exact values.
            for (int i = hw + 1; i <= n - hw; ++i) EXPECT_NEAR((*out)[i], expected(i), 1e-9) << i;
            // The first and last hw outputs copy the nearest fully windowed value. For m = 1 (hw =
            // 2), out[1] and out[2] equal out[3].
            for (int i = 1; i <= hw; ++i) EXPECT_EQ((*out)[i], (*out)[hw + 1]) << i;
            for (int i = n - hw + 1; i <= n; ++i) EXPECT_EQ((*out)[i], (*out)[n - hw]) << i;
            EXPECT_EQ((*out)[n + 1], -1);  // nothing written past n
        }
    }
}

TEST_F(SgFilter, ConstantSeries) {
    for (int i = 1; i <= 50; ++i) (*in)[i] = 7.25;
    for (int order = 0; order <= 2; ++order) {
        savitzky_golay(*in, 50, 5, order, *out);
        for (int i = 1; i <= 50; ++i) EXPECT_NEAR((*out)[i], order == 0 ? 7.25 : 0.0, 1e-12);
    }
}

TEST_F(SgFilter, TooFewPointsGiveZeros) {
    for (int i = 1; i <= 20; ++i) (*in)[i] = i * i;
    for (int m = 1; m <= 5; ++m)
        for (int n = 0; n <= 2 * (m + 1); ++n) {
            out->fill(-1);
            savitzky_golay(*in, n, m, 0, *out);
            for (int i = 0; i <= n; ++i) EXPECT_EQ((*out)[i], 0) << "m " << m << " n " << n;
            EXPECT_EQ((*out)[n + 1], -1);
        }
}

TEST_F(SgFilter, InvalidWindowOrOrderLeavesOutputAlone) {
    for (int i = 1; i <= 100; ++i) (*in)[i] = i;
    // A window m outside 1..5 or an order outside 0..2 returns without writing. A length of
    // kSgMaxPoints + 1 throws, while kSgMaxPoints itself is accepted.
    for (auto [m, order] : {std::pair{0, 0}, {6, 0}, {3, 3}, {3, -1}}) {
        out->fill(42);
        savitzky_golay(*in, 100, m, order, *out);
        for (double v : *out) ASSERT_EQ(v, 42);
    }
    EXPECT_THROW(savitzky_golay(*in, kSgMaxPoints + 1, 5, 0, *out), RangeError);
    savitzky_golay(*in, kSgMaxPoints, 5, 0, *out);  // the full array is fine
}

}  // namespace
}  // namespace torvan
