/*
 * Derives from the shared crystal.cell its crystal-system code, its reciprocal cell and its B
 * matrix, and also holds Bragg's law for d-spacings. compute_reciprocal_cell checks the cell with
 * cell_fault first, builds every result in locals and writes them to the crystal only after all
 * checks pass.
 */
#include "cell_math.h"

#include <cmath>
#include <optional>
#include <string>

#include "angles.h"
#include "errors.h"
#include "typed_values.h"
#include "working_data.h"

namespace torvan {

void find_crystal_system() {
    const TCell& c = crystal.cell;
    const double dab = std::fabs(c.a - c.b);
    const double dbc = std::fabs(c.b - c.c);
    const double dca = std::fabs(c.c - c.a);
    const double tol = 0.001;
    std::string& code = crystal.system_code;
    // Angles are compared exactly, so 89.9999 counts as not right-angled and falls through to a
    // later branch.
    if (c.alpha == 90 && c.beta == 90 && c.gamma == 90) {
        if (dab < tol && dbc < tol && dca < tol)
            code = "CUBI";
        else if (dab < tol && dbc > tol)
            code = "QUAD";
        else if (dab > tol && dbc > tol)
            code = "ORTH";
        else if (dab > tol && dbc < tol)
            code = "ORTH";  // b = c but a differs: not tetragonal with unique axis c
        // Differences of exactly 0.001 angstrom leave the code as it was.
    } else if (c.alpha == 90 && c.beta == 90 && c.gamma == 120) {
        code = "HEXA";
    } else if (dab < tol && dbc < tol && dca < tol) {
        // Equal lengths with angles that are neither all 90 nor 90, 90, 120 give rhombohedral
        // axes.
        code = "RHOM";
    } else if (c.alpha == 90 && c.gamma == 90) {
        // Both alpha and gamma are 90 here, and beta is not, since all-90 was taken above; beta is
        // the odd angle.
        code = "MONO";
    } else {
        code = "TRIC";
    }
}

double cell_angle_factor(double alpha, double beta, double gamma) {
    const double to_rad = 1.0 / kDegPerRad;
    const double ca = std::cos(alpha * to_rad), cb = std::cos(beta * to_rad), cg = std::cos(gamma * to_rad);
    // For 90, 90, 90 every cosine is 0 and the factor is 1; for 90, 90, 120 it is 1 - 0.25 = 0.75.
    return ((1 - ca * ca) - cb * cb) - cg * cg + (2 * ca * cb) * cg;
}

void compute_reciprocal_cell() {
    const TCell& c = crystal.cell;
    if (const std::optional<std::string> fault = cell_fault(c)) throw ArithmeticError(*fault);
    const double to_rad = 1.0 / kDegPerRad;
    const double ca = std::cos(c.alpha * to_rad), cb = std::cos(c.beta * to_rad), cg = std::cos(c.gamma * to_rad);
    const double sa = std::sin(c.alpha * to_rad), sb = std::sin(c.beta * to_rad), sg = std::sin(c.gamma * to_rad);
    // cell_fault has found the angle factor positive.
    const double v = std::sqrt(cell_angle_factor(c.alpha, c.beta, c.gamma)) * (c.a * c.b * c.c);
    // A zero sine would divide the reciprocal cosines below by zero.
    if (!(v != 0) || !std::isfinite(v) || sb * sg == 0 || sg * sa == 0 || sa * sb == 0)
        throw ArithmeticError("Division by zero: the cell has no volume");

    TCell r;
    // a* = b c sin(alpha) / V; for a cubic cell of edge 4 that is 16 / 64 = 0.25.
    r.a = c.b * c.c * sa / v;
    r.b = c.c * c.a * sb / v;
    r.c = c.a * c.b * sg / v;
    const double cas = (cb * cg - ca) / (sb * sg);
    const double cbs = (cg * ca - cb) / (sg * sa);
    const double cgs = (ca * cb - cg) / (sa * sb);
    // Rounding can push a cosine just past ±1, where acos gives NaN; the negated test also catches
    // a NaN cosine.
    for (double x : {cas, cbs, cgs})
        if (!(x >= -1 && x <= 1)) throw ArithmeticError("Invalid floating point operation: reciprocal angle");
    const double as = std::acos(cas), bs = std::acos(cbs), gs = std::acos(cgs);
    r.alpha = as * kDegPerRad;
    r.beta = bs * kDegPerRad;
    r.gamma = gs * kDegPerRad;

    std::array<std::array<double, 3>, 3> b{};
    b[0][0] = r.a;
    b[0][1] = r.b * cgs;
    b[0][2] = r.c * cbs;
    b[1][1] = r.b * std::sin(gs);
    b[1][2] = -r.c * std::sin(bs) * ca;
    b[2][2] = 1 / c.c;
    for (const auto& row : b)
        for (double x : row)
            if (!std::isfinite(x)) throw ArithmeticError("Invalid floating point operation: B matrix");
    for (double x : {r.a, r.b, r.c, r.alpha, r.beta, r.gamma})
        if (!std::isfinite(x)) throw ArithmeticError("Invalid floating point operation: reciprocal cell");

    crystal.recip_cell = r;
    crystal.b_matrix = b;
}

// With angle 30 in theta degrees, per_radian kDegPerRad and lambda 1.5406, this gives 1.5406 / (2
// · 0.5) = 1.5406.
double bragg_d(double angle, double lambda, double per_radian) { return lambda / (2 * std::sin(angle / per_radian)); }

}  // namespace torvan
