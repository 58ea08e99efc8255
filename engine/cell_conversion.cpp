/*
 * Turns a cell of three lengths and three angles in radians into its reciprocal and, when errors
 * are given, carries their standard errors through to first order. invert_cell first checks each
 * length and angle, then derives the cosines, W and the new cell; variance_sum adds the squared
 * error terms for each new value. Neither p nor the errors are written until every check has
 * passed.
 */
#include "cell_conversion.h"

#include <cmath>

namespace torvan::engine {

// Offset m + 2 lines g[1..6] up with the lengths in errors[3..5] and the angles in errors[6..8].
// Each term is squared in double, but the running sum is rounded to float at every step.
float variance_sum(const std::array<float, 7>& g, const Params1& errors) {
    float sum = 0.0f;
    for (int m = 1; m <= 6; ++m) {
        const double term = double(errors[static_cast<std::size_t>(m + 2)]) * double(g[static_cast<std::size_t>(m)]);
        sum = static_cast<float>(double(sum) + term * term);
    }
    return sum;
}

namespace {
// The other two axes, taken cyclically: i = 1 gives 2 and 3, i = 2 gives 3 and 1, i = 3 gives 1
// and 2.
constexpr int partner_j(int i) { return i % 3 + 1; }
constexpr int partner_k(int i) { return (i + 1) % 3 + 1; }
}  // namespace

bool invert_cell(Params1& p, Params1* errors, float& volume) {
    double len[4], cosa[4], sina[4], num[4], den[4];
    for (int i = 1; i <= 3; ++i) {
        len[i] = p[static_cast<std::size_t>(i + 2)];
        const double angle = p[static_cast<std::size_t>(i + 5)];
        cosa[i] = std::cos(angle);
        sina[i] = std::sin(angle);
        // Tests are written as !(x > 0) so that NaN fails them too. A sine that is not positive
        // rules out angles of 0 and 180 degrees.
        if (!(len[i] > 0.0) || !std::isfinite(len[i]) || !(sina[i] > 0.0) || !std::isfinite(angle)) return false;
    }
    for (int i = 1; i <= 3; ++i) {
        const int j = partner_j(i), k = partner_k(i);
        num[i] = cosa[i] - cosa[j] * cosa[k];
        den[i] = sina[j] * sina[k];
    }
    // Example: with all three angles at 90 degrees, W = 1 and r = 1. A cell of 2, 2, 2 then gives
    // reciprocal lengths of 0.5, new cosines of 0 and a volume of 8.
    const double w = 1.0 - cosa[1] * cosa[1] - cosa[2] * cosa[2] - cosa[3] * cosa[3] + 2.0 * cosa[1] * cosa[2] * cosa[3];
    if (!(w > 0.0)) return false;
    const double r = std::sqrt(w);

    double new_len[4], new_cos[4], new_sin[4];
    for (int i = 1; i <= 3; ++i) {
        new_len[i] = sina[i] / (len[i] * r);
        new_cos[i] = -num[i] / den[i];
        // acos and new_sin both need |cos| < 1.
        if (!(std::fabs(new_cos[i]) < 1.0)) return false;
        new_sin[i] = std::sqrt(1.0 - new_cos[i] * new_cos[i]);
    }
    const double vol = len[1] * len[2] * len[3] * r;
    if (!std::isfinite(vol)) return false;

    // The length derivatives are scaled by L_i R, which the division below removes. Each angle
    // error divides by the new sine.
    if (errors) {
        Params1& e = *errors;
        double new_err[7];
        std::array<float, 7> g{};
        for (int i = 1; i <= 3; ++i) {
            const int j = partner_j(i), k = partner_k(i);
            // Derivatives of the new length times L_i R, with respect to (L1, L2, L3, A1, A2, A3).
            g.fill(0.0f);
            g[static_cast<std::size_t>(i)] = static_cast<float>(-sina[i] / len[i]);
            g[static_cast<std::size_t>(3 + i)] = static_cast<float>(cosa[i] - sina[i] * sina[i] * num[i] / w);
            g[static_cast<std::size_t>(3 + j)] = static_cast<float>(-sina[i] * sina[j] * num[j] / w);
            g[static_cast<std::size_t>(3 + k)] = static_cast<float>(-sina[i] * sina[k] * num[k] / w);
            new_err[i] = std::sqrt(double(variance_sum(g, e))) / (len[i] * r);
        }
        for (int i = 1; i <= 3; ++i) {
            const int j = partner_j(i), k = partner_k(i);
            // Derivative of the new angle's cosine (up to sign); 1 / sin turns it into the angle's.
            g.fill(0.0f);
            g[static_cast<std::size_t>(3 + i)] = static_cast<float>(sina[i] / den[i]);
            g[static_cast<std::size_t>(3 + j)] = static_cast<float>(cosa[j] * new_cos[i] / sina[j] + cosa[k] / sina[k]);
            g[static_cast<std::size_t>(3 + k)] = static_cast<float>(cosa[k] * new_cos[i] / sina[k] + cosa[j] / sina[j]);
            new_err[3 + i] = std::sqrt(double(variance_sum(g, e))) / new_sin[i];
        }
        for (int m = 1; m <= 6; ++m) e[static_cast<std::size_t>(m + 2)] = static_cast<float>(new_err[m]);
    }
    // This is reached only after every check, so a false return leaves p as it was.
    for (int i = 1; i <= 3; ++i) {
        p[static_cast<std::size_t>(i + 2)] = static_cast<float>(new_len[i]);
        p[static_cast<std::size_t>(i + 5)] = static_cast<float>(std::acos(new_cos[i]));
    }
    volume = static_cast<float>(vol);
    return true;
}

}  // namespace torvan::engine
