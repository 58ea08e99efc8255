#include "least_squares.h"

#include <algorithm>
#include <cmath>

namespace torvan::engine {

ModelStatus bragg_theta(const Params1& p, int h, int k, int l, float obs_theta, int32_t shift_model,
                        double& theta, double* deriv) {
    const double zero = p[1], half_lambda = p[2];
    const double as = p[3], bs = p[4], cs = p[5];
    const double cos_al = std::cos(double(p[6])), cos_be = std::cos(double(p[7])), cos_ga = std::cos(double(p[8]));
    const double hd = h, kd = k, ld = l;
    const double q = (hd * as) * (hd * as) + (kd * bs) * (kd * bs) + (ld * cs) * (ld * cs) +
                     2.0 * (hd * ld * as * cs * cos_be + hd * kd * as * bs * cos_ga + kd * ld * bs * cs * cos_al);
    if (std::isnan(q) || !std::isfinite(half_lambda) || !std::isfinite(zero)) return ModelStatus::not_finite;
    if (!(q > 0.0)) return ModelStatus::zero_q;
    const double d = 1.0 / std::sqrt(q);
    const double sin2 = half_lambda * half_lambda * q;
    if (!(sin2 < 1.0)) return ModelStatus::sin_above_one;
    // The eccentricity term goes with the observed angle, not the calculated one.
    const double zero_factor = shift_model == kEccentricity ? std::cos(double(obs_theta)) : 1.0;
    theta = std::asin(half_lambda / d) + zero * zero_factor;
    if (deriv) {
        const double c = std::sqrt(1.0 - sin2);
        const double t = half_lambda * d / c;
        const double sin_al = std::sin(double(p[6])), sin_be = std::sin(double(p[7])), sin_ga = std::sin(double(p[8]));
        deriv[1] = zero_factor;
        deriv[2] = 1.0 / (c * d);
        deriv[3] = t * hd * (hd * as + kd * bs * cos_ga + ld * cs * cos_be);
        deriv[4] = t * kd * (kd * bs + hd * as * cos_ga + ld * cs * cos_al);
        deriv[5] = t * ld * (ld * cs + hd * as * cos_be + kd * bs * cos_al);
        deriv[6] = -t * kd * ld * bs * cs * sin_al;
        deriv[7] = -t * hd * ld * as * cs * sin_be;
        deriv[8] = -t * hd * kd * as * bs * sin_ga;
    }
    return ModelStatus::ok;
}

ModelStatus theta_model(RefineState& s) {
    const int np = s.free_count;
    for (int k = 1; k <= np; ++k) s.param[static_cast<std::size_t>(s.free_index[k])] = s.free_param[k];
    for (int i = 1; i <= kParamCount; ++i) s.param[i] = s.param[static_cast<std::size_t>(tie_leader(s, i))];

    WorkMatrix& a = s.work_matrix;
    for (int i = 1; i <= s.refl_count; ++i) {
        double theta = 0.0;
        double deriv[kParamCount + 1] = {};
        const ModelStatus status = bragg_theta(s.param, s.h[i], s.k[i], s.l[i], s.obs_theta[i], s.shift_model, theta, deriv);
        if (status != ModelStatus::ok) return status;
        // A tied parameter moves with its leader, so the leader's column is the sum of
        // the columns of every parameter that follows it (chain rule).
        for (int k = 1; k <= np; ++k) {
            const int leader = s.free_index[k];
            double column = 0.0;
            for (int j = 1; j <= kParamCount; ++j)
                if (tie_leader(s, j) == leader) column += deriv[j];
            a(i, k) = static_cast<float>(column);
        }
        a(i, np + 2) = static_cast<float>(theta);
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

LsqStatus least_squares(RefineState& s, const std::function<ModelStatus()>& model, ModelStatus& model_status) {
    const int np = s.free_count;
    const int n = s.refl_count;
    WorkMatrix& a = s.work_matrix;
    PackedMatrix& c = s.normal_matrix;
    auto inverse = [&](int j, int k) { return c[static_cast<std::size_t>(packed_position(std::min(j, k), std::max(j, k), np))]; };
    model_status = ModelStatus::ok;
    for (;;) {
        --s.pass_count;
        model_status = model();
        if (model_status != ModelStatus::ok) return LsqStatus::model_failed;

        for (int j = 1; j <= np; ++j) {
            double b = 0.0;
            for (int i = 1; i <= n; ++i) b += double(s.weights[i]) * (double(s.obs_theta[i]) - double(a(i, np + 2))) * double(a(i, j));
            a(j, np + 1) = static_cast<float>(b);
        }
        int pos = 1;
        for (int j = 1; j <= np; ++j) {
            for (int k = j; k <= np; ++k) {
                double sum = 0.0;
                for (int i = 1; i <= n; ++i) sum += double(s.weights[i]) * double(a(i, k)) * double(a(i, j));
                c[static_cast<std::size_t>(pos++)] = static_cast<float>(sum);
            }
        }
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
    double sum = 0.0;
    for (int i = 1; i <= s.refl_count; ++i) {
        double theta = 0.0;
        const ModelStatus status = bragg_theta(s.param, s.h[i], s.k[i], s.l[i], s.obs_theta[i], s.shift_model, theta, nullptr);
        if (status != ModelStatus::ok) return status;
        s.work_matrix(i, np + 2) = static_cast<float>(theta);
        const double r = double(s.work_matrix(i, np + 2)) - double(s.obs_theta[i]);
        sum += r * r;
    }
    // sqrt(S1) / (N - P) as the refinement has always reported it, not sqrt(S1 / (N - P)).
    s.fit_scale = static_cast<float>(std::sqrt(sum) / double(s.refl_count - np));
    return ModelStatus::ok;
}

}  // namespace torvan::engine
