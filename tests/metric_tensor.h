// The reciprocal metric as the inverse of the direct metric tensor: the reference the
// tests hold the program's own reciprocal cells and d-spacings to.
#pragma once
#include <array>
#include <cmath>

namespace torvan::test {

using Matrix3 = std::array<std::array<double, 3>, 3>;

// G* = G^-1 for lengths a, b, c and the cosines of alpha, beta, gamma.
inline Matrix3 inverse_metric(double a, double b, double c, double cos_alpha, double cos_beta, double cos_gamma) {
    const double g[3][3] = {{a * a, a * b * cos_gamma, a * c * cos_beta},
                            {a * b * cos_gamma, b * b, b * c * cos_alpha},
                            {a * c * cos_beta, b * c * cos_alpha, c * c}};
    const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) -
                       g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                       g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
    Matrix3 inv{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            inv[std::size_t(i)][std::size_t(j)] = (g[i1][j1] * g[i2][j2] - g[i1][j2] * g[i2][j1]) / det;
        }
    return inv;
}

// 1/d^2 = (h k l) G* (h k l)^T.
inline double inv_d2(const Matrix3& gs, int h, int k, int l) {
    const double v[3] = {double(h), double(k), double(l)};
    double q = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) q += v[i] * gs[std::size_t(i)][std::size_t(j)] * v[j];
    return q;
}

}  // namespace torvan::test
