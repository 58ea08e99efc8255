#include "least_squares.h"

#include <algorithm>
#include <cmath>

namespace torvan::engine {

ModelPoint::ModelPoint(const Params1& p)
    : zero(p[1]), half_lambda(p[2]), as(p[3]), bs(p[4]), cs(p[5]),
      cos_al(std::cos(double(p[6]))), cos_be(std::cos(double(p[7]))), cos_ga(std::cos(double(p[8]))),
      sin_al(std::sin(double(p[6]))), sin_be(std::sin(double(p[7]))), sin_ga(std::sin(double(p[8]))) {}

namespace {

// 1/d^2 of reflection (h k l).
double inverse_d2(const ModelPoint& m, double hd, double kd, double ld) {
    const double as = m.as, bs = m.bs, cs = m.cs;
    return (hd * as) * (hd * as) + (kd * bs) * (kd * bs) + (ld * cs) * (ld * cs) +
           2.0 * (hd * ld * as * cs * m.cos_be + hd * kd * as * bs * m.cos_ga + kd * ld * bs * cs * m.cos_al);
}

// Why a reflection has no Bragg angle or no derivative at point m, or ok.
ModelStatus refusal(const ModelPoint& m, double q) {
    if (std::isnan(q) || !std::isfinite(m.half_lambda) || !std::isfinite(m.zero)) return ModelStatus::not_finite;
    if (!(q > 0.0)) return ModelStatus::zero_q;
    if (!(m.half_lambda * m.half_lambda * q < 1.0)) return ModelStatus::sin_above_one;
    return ModelStatus::ok;
}

// The eccentricity term goes with the observed angle, not the calculated one.
double zero_factor(int32_t shift_model, float obs_theta) {
    return shift_model == kEccentricity ? std::cos(double(obs_theta)) : 1.0;
}

// D1..D8 of one reflection from d = 1/sqrt(Q) and sin^2(theta) = (lambda/2)^2 Q.
void derivatives(const ModelPoint& m, double hd, double kd, double ld, double d, double sin2, double zero_factor,
                 double* deriv) {
    const double as = m.as, bs = m.bs, cs = m.cs;
    const double c = std::sqrt(1.0 - sin2);
    const double t = m.half_lambda * d / c;
    deriv[1] = zero_factor;
    deriv[2] = 1.0 / (c * d);
    deriv[3] = t * hd * (hd * as + kd * bs * m.cos_ga + ld * cs * m.cos_be);
    deriv[4] = t * kd * (kd * bs + hd * as * m.cos_ga + ld * cs * m.cos_al);
    deriv[5] = t * ld * (ld * cs + hd * as * m.cos_be + kd * bs * m.cos_al);
    deriv[6] = -t * kd * ld * bs * cs * m.sin_al;
    deriv[7] = -t * hd * ld * as * cs * m.sin_be;
    deriv[8] = -t * hd * kd * as * bs * m.sin_ga;
}

// What one evaluation keeps per reflection for the derivatives.
struct Geometry {
    Refl1<double> d, sin2, zero_factor;
};
Geometry g_geometry;  // 12 kB kept off the stack; the library is not re-entrant

// Calculated theta of every reflection at point m into column `column` of the work matrix,
// or the refusal of the first reflection without one. The square roots and divisions of
// all reflections come first, then the arcsines, so that they overlap instead of waiting
// on each other.
ModelStatus all_thetas(RefineState& s, const ModelPoint& m, int column, Geometry& g) {
    const int n = s.refl_count;
    for (int i = 1; i <= n; ++i) {
        const double q = inverse_d2(m, s.h[i], s.k[i], s.l[i]);
        const ModelStatus status = refusal(m, q);
        if (status != ModelStatus::ok) return status;
        g.d[i] = 1.0 / std::sqrt(q);
        g.sin2[i] = m.half_lambda * m.half_lambda * q;
        g.zero_factor[i] = zero_factor(s.shift_model, s.obs_theta[i]);
    }
    for (int i = 1; i <= n; ++i)
        s.work_matrix(i, column) = static_cast<float>(std::asin(m.half_lambda / g.d[i]) + m.zero * g.zero_factor[i]);
    return ModelStatus::ok;
}

}  // namespace

ModelStatus bragg_theta(const ModelPoint& m, int h, int k, int l, float obs_theta, int32_t shift_model,
                        double& theta, double* deriv) {
    const double hd = h, kd = k, ld = l;
    const double q = inverse_d2(m, hd, kd, ld);
    const ModelStatus status = refusal(m, q);
    if (status != ModelStatus::ok) return status;
    const double d = 1.0 / std::sqrt(q);
    const double factor = zero_factor(shift_model, obs_theta);
    theta = std::asin(m.half_lambda / d) + m.zero * factor;
    if (deriv) derivatives(m, hd, kd, ld, d, m.half_lambda * m.half_lambda * q, factor, deriv);
    return ModelStatus::ok;
}

ModelStatus theta_model(RefineState& s) {
    const int np = s.free_count;
    for (int k = 1; k <= np; ++k) s.param[static_cast<std::size_t>(s.free_index[k])] = s.free_param[k];
    for (int i = 1; i <= kParamCount; ++i) s.param[i] = s.param[static_cast<std::size_t>(tie_leader(s, i))];

    const ModelPoint point(s.param);
    Geometry& g = g_geometry;
    const ModelStatus status = all_thetas(s, point, np + 2, g);
    if (status != ModelStatus::ok) return status;

    // A tied parameter moves with its leader, so the leader's column is the sum of the
    // columns of every parameter that follows it (chain rule), added in parameter order.
    int members[kMaxUnknowns + 1][kParamCount];
    int member_count[kMaxUnknowns + 1] = {};
    for (int k = 1; k <= np; ++k)
        for (int j = 1; j <= kParamCount; ++j)
            if (tie_leader(s, j) == s.free_index[k]) members[k][member_count[k]++] = j;

    WorkMatrix& a = s.work_matrix;
    for (int i = 1; i <= s.refl_count; ++i) {
        double deriv[kParamCount + 1];
        derivatives(point, s.h[i], s.k[i], s.l[i], g.d[i], g.sin2[i], g.zero_factor[i], deriv);
        for (int k = 1; k <= np; ++k) {
            double column = 0.0;
            for (int m = 0; m < member_count[k]; ++m) column += deriv[members[k][m]];
            a(i, k) = static_cast<float>(column);
        }
    }
    return ModelStatus::ok;
}

int matinv(PackedMatrix& a, int n) {
    if (n < 1) return 1;
    // Order 1 gets the same positivity test as the larger orders.
    if (n == 1) {
        if (!(a[1] > 0.0f)) return 1;
        a[1] = static_cast<float>(1.0 / double(a[1]));
        return 0;
    }
    auto at = [&](int i, int j) -> float& { return a[static_cast<std::size_t>(packed_position(i, j, n))]; };

    // A = U^T U, U upper triangular, in place.
    for (int k = 1; k <= n; ++k) {
        for (int i = k; i <= n; ++i) {
            double sum = 0.0;
            for (int l = 1; l <= k - 1; ++l) sum += double(at(l, k)) * double(at(l, i));
            const float t = static_cast<float>(double(at(k, i)) - sum);
            if (i == k) {
                if (!(t > 0.0f)) return packed_position(k, k, n);
                at(k, k) = static_cast<float>(std::sqrt(double(t)));
            } else {
                at(k, i) = static_cast<float>(double(t) / double(at(k, k)));
            }
        }
    }
    // V = U^-1 in place.
    at(1, 1) = static_cast<float>(1.0 / double(at(1, 1)));
    for (int i = 2; i <= n; ++i) {
        at(i, i) = static_cast<float>(1.0 / double(at(i, i)));
        for (int k = 1; k <= i - 1; ++k) {
            double sum = 0.0;
            for (int l = k; l <= i - 1; ++l) sum += double(at(k, l)) * double(at(l, i));
            at(k, i) = static_cast<float>(-double(at(i, i)) * sum);
        }
    }
    // A^-1 = V V^T in place.
    for (int i = 1; i <= n; ++i) {
        for (int j = i; j <= n; ++j) {
            double sum = 0.0;
            for (int m = j; m <= n; ++m) sum += double(at(i, m)) * double(at(j, m));
            at(i, j) = static_cast<float>(sum);
        }
    }
    return 0;
}

namespace {

// The right-hand side b_j = sum of w (o - theta) D_j and the packed normal matrix
// c_jk = sum of w D_k D_j, all in one sweep over the reflections with the order of the
// unknowns fixed at compile time, so the sums stay in registers; each sum still adds its
// terms in reflection order.
template <int NP>
void normal_sums(RefineState& s) {
    WorkMatrix& a = s.work_matrix;
    double rhs[NP + 1] = {};
    double sums[NP * (NP + 1) / 2 + 1] = {};
    for (int i = 1; i <= s.refl_count; ++i) {
        const double w = s.weights[i];
        const double wr = w * (double(s.obs_theta[i]) - double(a(i, NP + 2)));
        double row[NP + 1];
#pragma GCC unroll 8
        for (int j = 1; j <= NP; ++j) row[j] = a(i, j);
        int pos = 1;
#pragma GCC unroll 8
        for (int j = 1; j <= NP; ++j) {
            rhs[j] += wr * row[j];
#pragma GCC unroll 8
            for (int k = j; k <= NP; ++k) sums[pos++] += w * row[k] * row[j];
        }
    }
    for (int j = 1; j <= NP; ++j) a(j, NP + 1) = static_cast<float>(rhs[j]);
    for (int pos = 1; pos <= NP * (NP + 1) / 2; ++pos) s.normal_matrix[static_cast<std::size_t>(pos)] = static_cast<float>(sums[pos]);
}

void normal_equations(RefineState& s) {
    static_assert(kMaxUnknowns == 8);
    switch (s.free_count) {
        case 1: return normal_sums<1>(s);
        case 2: return normal_sums<2>(s);
        case 3: return normal_sums<3>(s);
        case 4: return normal_sums<4>(s);
        case 5: return normal_sums<5>(s);
        case 6: return normal_sums<6>(s);
        case 7: return normal_sums<7>(s);
        case 8: return normal_sums<8>(s);
        default: return;  // no unknown: nothing to sum, the inversion refuses order 0
    }
}

}  // namespace

LsqStatus least_squares(RefineState& s, const std::function<ModelStatus()>& model, ModelStatus& model_status) {
    const int np = s.free_count;
    WorkMatrix& a = s.work_matrix;
    PackedMatrix& c = s.normal_matrix;
    auto inverse = [&](int j, int k) { return c[static_cast<std::size_t>(packed_position(std::min(j, k), std::max(j, k), np))]; };
    model_status = ModelStatus::ok;
    for (;;) {
        --s.pass_count;
        model_status = model();
        if (model_status != ModelStatus::ok) return LsqStatus::model_failed;

        normal_equations(s);
        if (matinv(c, np) != 0) return LsqStatus::inversion_failed;

        if (s.pass_count > 0) {
            for (int j = 1; j <= np; ++j) {
                double step = 0.0;
                for (int k = 1; k <= np; ++k) step += double(inverse(j, k)) * double(a(k, np + 1));
                s.free_param[j] = static_cast<float>(double(s.free_param[j]) + step);
            }
        } else {
            for (int j = 1; j <= np; ++j) a(j, j) = inverse(j, j);
            return LsqStatus::ok;
        }
    }
}

ModelStatus theta_residual(RefineState& s) {
    const int np = s.free_count;
    const ModelStatus status = all_thetas(s, ModelPoint(s.param), np + 2, g_geometry);
    if (status != ModelStatus::ok) return status;
    double sum = 0.0;
    for (int i = 1; i <= s.refl_count; ++i) {
        const double r = double(s.work_matrix(i, np + 2)) - double(s.obs_theta[i]);
        sum += r * r;
    }
    // sqrt(S1) / (N - P) as the refinement has always reported it, not sqrt(S1 / (N - P)).
    s.fit_scale = static_cast<float>(std::sqrt(sum) / double(s.refl_count - np));
    return ModelStatus::ok;
}

}  // namespace torvan::engine
