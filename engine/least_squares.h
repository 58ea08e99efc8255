// Least squares on the reciprocal cell: the Bragg-angle model with its derivatives,
// the Gauss-Newton passes and the packed square-root inversion of the normal equations.
#pragma once
#include <functional>

#include "refine_state.h"

namespace torvan::engine {

enum class ModelStatus { ok, zero_q, sin_above_one, not_finite };

// The parameters of one model evaluation as the model uses them: the cosines and sines of
// the three angles are taken once for all reflections.
struct ModelPoint {
    explicit ModelPoint(const Params1& p);
    double zero, half_lambda, as, bs, cs;
    double cos_al, cos_be, cos_ga, sin_al, sin_be, sin_ga;
};

// Calculated theta (radians, zero term included) of one reflection at point m, and the
// derivatives D1..D8 (index 1..8 of `deriv`, may be null). Refuses 1/d^2 <= 0 and
// sin(theta) >= 1, where the model has no value or no derivative, and non-finite input.
ModelStatus bragg_theta(const ModelPoint& m, int h, int k, int l, float obs_theta, int32_t shift_model,
                        double& theta, double* deriv);

// The model routine: unpacks the unknowns into `param`, applies the ties, and fills
// columns 1..P (derivatives, tied ones summed) and P+2 (calculated theta) of the work matrix.
ModelStatus theta_model(RefineState& s);

enum class LsqStatus { ok, inversion_failed, model_failed };

// `pass_count` model evaluations and one update fewer; no convergence test, no damping.
// On success the diagonal of the inverse normal matrix is in A(j, j), j = 1..P.
LsqStatus least_squares(RefineState& s, const std::function<ModelStatus()>& model, ModelStatus& model_status);

// Inverts a packed symmetric positive-definite matrix of order n in place (U^T U, then
// U^-1, then A^-1, sums in 64 bits). Returns 0, 1 when n < 1, or the packed position of the
// pivot that was not positive.
int matinv(PackedMatrix& a, int n);

// Calculated theta of every reflection with the current `param` into A(i, P+2), and the
// fit scale sqrt(S1) / (N - P) in radians. Needs N > P.
ModelStatus theta_residual(RefineState& s);

}  // namespace torvan::engine
