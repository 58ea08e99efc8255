// The monkey's own crystal model, apart from the program's cell mathematics: 1/d^2 of h k l
// through the metric tensor of a cell, the Bragg angle in a wavelength, and the reciprocal
// cell the refinement works on. Angles in degrees with the exact pi: the program's truncated
// constants are its own business, and the checks allow for what they move.
#pragma once
#include <array>
#include <cmath>
#include <optional>

#include "metric_tensor.h"

namespace torvan::monkey {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRadPerDeg = kPi / 180;

// a, b, c in angstrom, alpha, beta, gamma in degrees.
struct CellParams {
    double a = 0, b = 0, c = 0, alpha = 0, beta = 0, gamma = 0;
};

// G* of a cell; none for a cell that is none (a length not above 0, angles that close no cell).
inline std::optional<test::Matrix3> reciprocal_metric(const CellParams& p) {
    if (!(p.a > 0 && p.b > 0 && p.c > 0)) return std::nullopt;
    const double ca = std::cos(p.alpha * kRadPerDeg), cb = std::cos(p.beta * kRadPerDeg), cg = std::cos(p.gamma * kRadPerDeg);
    // The squared volume over (abc)^2: positive for angles that close a cell.
    if (!(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg > 0)) return std::nullopt;
    const test::Matrix3 g = test::inverse_metric(p.a, p.b, p.c, ca, cb, cg);
    for (const auto& row : g)
        for (double v : row)
            if (!std::isfinite(v)) return std::nullopt;
    return g;
}

// d of h k l in the cell; none for a cell that is none or indices 0 0 0.
inline std::optional<double> d_spacing_of(const CellParams& p, int h, int k, int l) {
    const auto g = reciprocal_metric(p);
    if (!g) return std::nullopt;
    const double q = test::inv_d2(*g, h, k, l);
    if (!(q > 0) || !std::isfinite(q)) return std::nullopt;
    return 1 / std::sqrt(q);
}

// 2-theta (degrees) of a d-spacing in a wavelength; none past 180 degrees.
inline std::optional<double> two_theta_of(double d, double lambda) {
    const double s = lambda / (2 * d);
    if (!(s > 0 && s < 1)) return std::nullopt;
    return 2 * std::asin(s) / kRadPerDeg;
}

// The reciprocal cell as the refinement takes it: a*, b*, c* (1/angstrom) and alpha*, beta*,
// gamma* in radians, from the rows of G*.
inline std::optional<std::array<double, 6>> reciprocal_cell(const CellParams& p) {
    const auto g = reciprocal_metric(p);
    if (!g) return std::nullopt;
    const double as = std::sqrt((*g)[0][0]), bs = std::sqrt((*g)[1][1]), cs = std::sqrt((*g)[2][2]);
    return std::array<double, 6>{as, bs, cs, std::acos((*g)[1][2] / (bs * cs)), std::acos((*g)[0][2] / (as * cs)),
                                 std::acos((*g)[0][1] / (as * bs))};
}

// 1/d^2 of h k l in a reciprocal cell (lengths, angles in radians): the quadratic form of G*.
inline double inverse_d2_reciprocal(const std::array<double, 6>& r, int h, int k, int l) {
    const double x = h * r[0], y = k * r[1], z = l * r[2];
    return x * x + y * y + z * z +
           2 * (y * z * std::cos(r[3]) + x * z * std::cos(r[4]) + x * y * std::cos(r[5]));
}

}  // namespace torvan::monkey
