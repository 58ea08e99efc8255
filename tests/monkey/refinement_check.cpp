// A refinement held against the monkey's own model of it, not against the library's word.
//
// The library fits the Bragg angles theta (radians) of the pairs, unweighted, over the
// parameters it was asked to refine: the zero term (theta zero, or half of e/R times cos of the
// observed theta), half the wavelength, and the reciprocal cell a*, b*, c*, alpha*, beta*,
// gamma*; the system's letter ties b* (and c*) to a* and, rhombohedral, beta* and gamma* to
// alpha*. Here each calculated angle of the "After refinement" list must be the Bragg angle that
// the refined cell and wavelength give the pair's own indices, each observed angle less the zero
// term the refined zero's, and the refined values must be the least-squares fit of the pairs
// held: the sum of squares there is stationary, by finite differences over the refined
// parameters. The library makes a fixed nine Gauss-Newton updates without a test of
// convergence, in 32-bit floats; the fit is judged only where it has converged: where the same
// nine updates, made here in double precision from the same start, have settled, on normal
// equations whose (column-scaled) condition a float solver can carry.
#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "crystal_model.h"
#include "main_window.h"
#include "monkey.h"
#include "number_text.h"
#include "routines.h"
#include "windows.h"
#include "working_data.h"

namespace torvan::monkey {
namespace {

constexpr double kFloatEps = 1.0 / (1 << 24);  // half a unit in the last place of a 32-bit float, relative
constexpr int kParams = 8;                     // zero, lambda/2, a*, b*, c*, alpha*, beta*, gamma*
using Params = std::array<double, kParams>;

// The parameter whose value parameter i (0-based) takes under the system's ties.
int leader(char system, int i) {
    const bool lengths3 = system == 'C' || system == 'R', lengths2 = system == 'Q' || system == 'H';
    if (i == 3 && (lengths3 || lengths2)) return 2;
    if (i == 4 && lengths3) return 2;
    if ((i == 6 || i == 7) && system == 'R') return 5;
    return i;
}

struct Pair {
    int h, k, l;
    double obs_theta;  // radians
};

class Model {
public:
    Model(std::vector<Pair> pairs, int zero_model) : pairs_(std::move(pairs)), eccentric_(zero_model == 2) {}
    std::size_t size() const { return pairs_.size(); }
    const Pair& pair(std::size_t i) const { return pairs_[i]; }
    double obs(std::size_t i) const { return pairs_[i].obs_theta; }

    // Calculated theta of pair i, zero term included; none where the model has no angle.
    std::optional<double> theta(const Params& p, std::size_t i) const {
        const Pair& x = pairs_[i];
        const std::array<double, 6> r{p[2], p[3], p[4], p[5], p[6], p[7]};
        const double q = inverse_d2_reciprocal(r, x.h, x.k, x.l);
        const double s = p[1] * std::sqrt(q);
        if (!(q > 0) || !(s < 1) || !std::isfinite(s)) return std::nullopt;
        return std::asin(s) + p[0] * (eccentric_ ? std::cos(x.obs_theta) : 1.0);
    }
    std::optional<std::vector<double>> residuals(const Params& p) const {
        std::vector<double> r(pairs_.size());
        for (std::size_t i = 0; i < pairs_.size(); ++i) {
            const auto t = theta(p, i);
            if (!t) return std::nullopt;
            r[i] = pairs_[i].obs_theta - *t;
        }
        return r;
    }

private:
    std::vector<Pair> pairs_;
    bool eccentric_;
};

double sum_of_squares(const std::vector<double>& r) {
    double s = 0;
    for (double x : r) s += x * x;
    return s;
}

// A step of each parameter for central differences: small against its size, far above the
// double's rounding.
double step_of(int param, double value) {
    const double typical[kParams] = {1e-2, 0.5, 0.2, 0.2, 0.2, 1.5, 1.5, 1.5};
    return 1e-6 * std::max(std::fabs(value), typical[param]);
}

// Moves unknown `j` (a parameter and the ones tied to it) by `by`.
Params moved(const Params& p, char system, int param, double by) {
    Params q = p;
    for (int i = 0; i < kParams; ++i)
        if (leader(system, i) == param) q[static_cast<std::size_t>(i)] += by;
    return q;
}

// d theta_i / d unknown, by central differences; none where the model has no angle nearby.
std::optional<std::vector<std::vector<double>>> jacobian(const Model& m, const Params& p, char system,
                                                         const std::vector<int>& unknowns) {
    std::vector<std::vector<double>> j(m.size(), std::vector<double>(unknowns.size()));
    for (std::size_t c = 0; c < unknowns.size(); ++c) {
        const int u = unknowns[c];
        const double h = step_of(u, p[static_cast<std::size_t>(u)]);
        const Params up = moved(p, system, u, h), down = moved(p, system, u, -h);
        for (std::size_t i = 0; i < m.size(); ++i) {
            const auto a = m.theta(up, i), b = m.theta(down, i);
            if (!a || !b) return std::nullopt;
            j[i][c] = (*a - *b) / (2 * h);
        }
    }
    return j;
}

// Eigenvalues of a small symmetric matrix (cyclic Jacobi).
std::vector<double> eigenvalues(std::vector<std::vector<double>> a) {
    const std::size_t n = a.size();
    for (int sweep = 0; sweep < 100; ++sweep) {
        double off = 0;
        for (std::size_t p = 0; p < n; ++p)
            for (std::size_t q = p + 1; q < n; ++q) off += a[p][q] * a[p][q];
        if (off < 1e-30) break;
        for (std::size_t p = 0; p < n; ++p)
            for (std::size_t q = p + 1; q < n; ++q) {
                if (a[p][q] == 0) continue;
                const double theta = (a[q][q] - a[p][p]) / (2 * a[p][q]);
                const double t = (theta >= 0 ? 1 : -1) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
                const double c = 1 / std::sqrt(t * t + 1), s = t * c;
                for (std::size_t k = 0; k < n; ++k) {
                    const double akp = a[k][p], akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (std::size_t k = 0; k < n; ++k) {
                    const double apk = a[p][k], aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
            }
    }
    std::vector<double> e(n);
    for (std::size_t i = 0; i < n; ++i) e[i] = a[i][i];
    return e;
}

// Solves the symmetric positive-definite system a x = b (Cholesky); none when not positive.
std::optional<std::vector<double>> solve(std::vector<std::vector<double>> a, std::vector<double> b) {
    const std::size_t n = b.size();
    for (std::size_t k = 0; k < n; ++k) {
        for (std::size_t i = 0; i < k; ++i) a[k][k] -= a[k][i] * a[k][i];
        if (!(a[k][k] > 0)) return std::nullopt;
        a[k][k] = std::sqrt(a[k][k]);
        for (std::size_t i = k + 1; i < n; ++i) {
            for (std::size_t j = 0; j < k; ++j) a[i][k] -= a[i][j] * a[k][j];
            a[i][k] /= a[k][k];
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < i; ++j) b[i] -= a[i][j] * b[j];
        b[i] /= a[i][i];
    }
    for (std::size_t i = n; i-- > 0;) {
        for (std::size_t j = i + 1; j < n; ++j) b[i] -= a[j][i] * b[j];
        b[i] /= a[i][i];
    }
    return b;
}

// The Gauss-Newton view of the sum of squares at a point: how much a full step could still
// lower it (to first order: the residuals' part in the span of the derivatives), that step, and
// the condition of the column-scaled normal equations.
struct Linearised {
    double sum = 0, decrease = 0, condition = 0;
    std::vector<double> step;  // in the unknowns
};

std::optional<Linearised> linearise(const Model& m, const Params& p, char system, const std::vector<int>& unknowns) {
    const auto r = m.residuals(p);
    const auto j = jacobian(m, p, system, unknowns);
    if (!r || !j) return std::nullopt;
    const std::size_t n = unknowns.size();
    std::vector<double> scale(n, 0);
    for (const auto& row : *j)
        for (std::size_t c = 0; c < n; ++c) scale[c] += row[c] * row[c];
    for (double& s : scale) {
        if (!(s > 0)) return std::nullopt;  // an unknown no pair depends on
        s = std::sqrt(s);
    }
    std::vector<std::vector<double>> normal(n, std::vector<double>(n, 0));
    std::vector<double> rhs(n, 0);
    for (std::size_t i = 0; i < m.size(); ++i)
        for (std::size_t a = 0; a < n; ++a) {
            rhs[a] += (*j)[i][a] / scale[a] * (*r)[i];
            for (std::size_t b = 0; b < n; ++b) normal[a][b] += (*j)[i][a] / scale[a] * (*j)[i][b] / scale[b];
        }
    Linearised l;
    l.sum = sum_of_squares(*r);
    const std::vector<double> e = eigenvalues(normal);
    const double lo = *std::min_element(e.begin(), e.end()), hi = *std::max_element(e.begin(), e.end());
    l.condition = lo > 0 ? hi / lo : INFINITY;
    const auto x = solve(normal, rhs);
    if (!x) {
        l.condition = INFINITY;
        return l;
    }
    for (std::size_t a = 0; a < n; ++a) {
        l.decrease += rhs[a] * (*x)[a];
        l.step.push_back((*x)[a] / scale[a]);
    }
    return l;
}

// What the library's 32-bit arithmetic may leave in the sum of squares at its fixed point:
// each residual off by the rounding of the observed and calculated theta and of every
// parameter (a few units in its last place, through the conversions between the direct and
// the reciprocal cell), and the float derivatives shift the fixed point by up to the condition
// of the derivatives times their rounding, of the residuals' size. The decrease a step could
// still give lies within four times the sum of those bounds squared.
double float_tolerance(const Model& m, const Params& p, double sum, double condition) {
    std::vector<int> all(kParams);
    for (int i = 0; i < kParams; ++i) all[static_cast<std::size_t>(i)] = i;
    const auto j = jacobian(m, p, 'T', all);  // each parameter on its own
    double t2 = 0;
    for (std::size_t i = 0; i < m.size(); ++i) {
        double t = 2 * kFloatEps * std::fabs(m.obs(i));
        if (j)
            for (int k = 0; k < kParams; ++k)
                t += std::fabs((*j)[i][static_cast<std::size_t>(k)]) * 8 * kFloatEps * std::fabs(p[static_cast<std::size_t>(k)]);
        t2 += t * t;
    }
    const double derivative_shift = std::sqrt(condition) * 4 * kFloatEps;
    return 4 * (t2 + derivative_shift * derivative_shift * sum);
}

// The library's start as its parameters: theta zero in radians or half of e/R, half the
// wavelength, the reciprocal cell, with the ties applied as its model applies them.
std::optional<Params> start_params(const RefineRequest& q) {
    const auto r = reciprocal_cell(q.start_cell);
    if (!r) return std::nullopt;
    Params p{};
    p[0] = q.zero_model == 2 ? q.start_zero / 2 : q.start_zero / 2 * kRadPerDeg;
    p[1] = q.start_lambda / 2;
    for (std::size_t i = 0; i < 6; ++i) p[i + 2] = (*r)[i];
    for (int i = 0; i < kParams; ++i) p[static_cast<std::size_t>(i)] = p[static_cast<std::size_t>(leader(q.system, i))];
    return p;
}

std::string text(double v) { return format_fixed(v, 1, 6); }

}  // namespace

RefineRequest refine_request_now(const RefinementResult& result) {
    RefineRequest q;
    q.system = crystal.system_code.empty() ? 0 : crystal.system_code[0];
    for (long i = 1; i <= kParams; ++i) q.refined[static_cast<std::size_t>(i - 1)] = dll_flags[i] != 0.0f;
    q.zero_model = result.zero_model;
    q.start_lambda = work_values.work_lambda;
    double zero = 0;
    if (form1 && convert_real(form1->page4.Edit29->text().toStdString(), zero) == 0)
        q.start_zero = result.zero_model != 2 && display_theta() ? 2 * zero : zero;
    const TCell& c = crystal.cell;
    q.start_cell = {c.a, c.b, c.c, c.alpha, c.beta, c.gamma};
    // A cubic cell starts from the mean of d sqrt(h^2 + k^2 + l^2) over the pairs.
    if (crystal.system_code == "CUBI" && selection.sel_count > 0) {
        double sum = 0;
        for (int i = 1; i <= selection.sel_count; ++i) {
            const double d = q.start_lambda / (2 * std::sin(selection.sel_obs_2theta[i] * kRadPerDeg / 2));
            const double h = selection.sel_h[i], k = selection.sel_k[i], l = selection.sel_l[i];
            sum += d * std::sqrt(h * h + k * k + l * l);
        }
        q.start_cell.a = sum / selection.sel_count;
    }
    return q;
}

FitVerdict check_refinement(const RefinementResult& r, const TSelection& pairs, const RefineRequest& q) {
    FitVerdict v;
    auto fail = [&](const std::string& signature, const std::string& detail) {
        v.failure = Failure{signature, detail};
        return v;
    };
    const int n = std::clamp(pairs.sel_count, 0, kMaxSelected);
    if (static_cast<int>(r.pairs.size()) != n)
        return fail("refined pairs not the pairs held",
                    std::to_string(r.pairs.size()) + " refined pairs, " + std::to_string(n) + " pairs held");
    const CellParams cell{r.cell.a, r.cell.b, r.cell.c, r.cell.alpha, r.cell.beta, r.cell.gamma};
    const bool eccentric = r.zero_model == 2;

    // The list after refinement, pair by pair: its own indices, the angle the refined cell and
    // wavelength give them (the library stores theta as a float and works from float values: a
    // few units in their last places, carried through by the angle's derivatives), and the
    // observed angle less the refined zero (the program converts the zero with its truncated
    // 57.2957, 1.4e-6 of it off the exact degree).
    for (int i = 1; i <= n; ++i) {
        const RefinedPair& x = r.pairs[static_cast<std::size_t>(i - 1)];
        const std::string which = "pair " + std::to_string(i) + " (" + std::to_string(x.h) + " " + std::to_string(x.k) +
                                  " " + std::to_string(x.l) + ")";
        if (x.h != pairs.sel_h[i] || x.k != pairs.sel_k[i] || x.l != pairs.sel_l[i])
            return fail("refined pairs not the pairs held", which + " is pair " + std::to_string(pairs.sel_h[i]) + " " +
                                                                std::to_string(pairs.sel_k[i]) + " " +
                                                                std::to_string(pairs.sel_l[i]) + " held");
        auto angle = [&](const CellParams& c, double lambda) -> std::optional<double> {
            const auto d = d_spacing_of(c, x.h, x.k, x.l);
            return d ? two_theta_of(*d, lambda) : std::nullopt;
        };
        const auto model = angle(cell, r.lambda);
        if (!model)
            return fail("list after refinement not from the refined values", which + ": the refined cell and wavelength give none");
        double slack = 2 * 4 * kFloatEps * *model;
        const double values[7] = {r.lambda, cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma};
        for (int k = 0; k < 7; ++k) {
            double v2[7];
            std::copy(values, values + 7, v2);
            const double h = 1e-7 * std::fabs(values[k]);
            v2[k] += h;
            const auto moved_angle = angle({v2[1], v2[2], v2[3], v2[4], v2[5], v2[6]}, v2[0]);
            if (moved_angle) slack += std::fabs(*moved_angle - *model) / h * 8 * kFloatEps * std::fabs(values[k]);
        }
        if (std::fabs(x.calc - *model) > slack)
            return fail("list after refinement not from the refined values",
                        which + " calculated at " + text(x.calc) + ", where the refined cell and wavelength " +
                            text(r.lambda) + " put it at " + text(*model));
        const double obs = pairs.sel_obs_2theta[i];
        const double zero = r.zero / kRadPerDeg * (eccentric ? std::cos(obs * kRadPerDeg / 2) : 1.0);
        if (std::fabs(x.obs_less_zero - (obs - zero)) > 2e-6 * std::fabs(zero) + 1e-9 * std::fabs(obs))
            return fail("list after refinement not from the refined values",
                        which + " observed less zero " + text(x.obs_less_zero) + ", where the refined zero gives " +
                            text(obs - zero));
    }

    // The fit.
    std::vector<Pair> held;
    for (int i = 1; i <= n; ++i)
        held.push_back({pairs.sel_h[i], pairs.sel_k[i], pairs.sel_l[i], pairs.sel_obs_2theta[i] * kRadPerDeg / 2});
    const Model m(std::move(held), r.zero_model);
    std::vector<int> unknowns;
    for (int i = 0; i < kParams; ++i)
        if (q.refined[static_cast<std::size_t>(i)] && leader(q.system, i) == i) unknowns.push_back(i);
    if (unknowns.empty() || static_cast<int>(unknowns.size()) >= n) {
        v.why_not = Unjudged::no_fit;
        v.why = "no more pairs than unknowns";
        return v;
    }

    // Nine Gauss-Newton updates from the library's start, in double precision.
    const auto start = start_params(q);
    if (!start) {
        v.why_not = Unjudged::no_fit;
        v.why = "no start";
        return v;
    }
    Params x = *start;
    std::optional<Linearised> at;
    for (int pass = 0; pass < 10; ++pass) {
        at = linearise(m, x, q.system, unknowns);
        if (!at || at->step.empty()) {
            v.why_not = Unjudged::no_fit;
            v.why = "no model on the path from the start";
            return v;
        }
        if (pass == 9) break;
        for (std::size_t c = 0; c < unknowns.size(); ++c) x = moved(x, q.system, unknowns[c], at->step[c]);
    }
    if (!(at->condition < 1e6)) {
        v.why_not = Unjudged::ill_conditioned;
        v.why = "ill-conditioned";
        return v;
    }
    const double settled = float_tolerance(m, x, at->sum, at->condition);
    if (!(at->decrease <= settled)) {
        v.why_not = Unjudged::unsettled;
        v.why = "not settled in nine updates";
        return v;
    }

    // The library's result, as held.
    const auto recip = reciprocal_cell(cell);
    if (!recip) return fail("refined values not the least-squares fit", "the refined cell is none");
    Params p{};
    p[0] = r.zero / 2;  // the 2-theta zero in radians, or e/R
    p[1] = r.lambda / 2;
    for (std::size_t i = 0; i < 6; ++i) p[i + 2] = (*recip)[i];
    const auto here = linearise(m, p, q.system, unknowns);
    if (!here || here->step.empty())
        return fail("refined values not the least-squares fit", "the model has no angle for a pair at the refined values");
    v.judged = true;
    const double tolerance = float_tolerance(m, p, here->sum, here->condition);
    if (!(here->decrease <= tolerance))
        return fail("refined values not the least-squares fit",
                    "the sum of squares " + format_fixed(here->sum, 1, 15) + " (theta, radians) could still drop by " +
                        format_fixed(here->decrease, 1, 15) + " (float noise allows " + format_fixed(tolerance, 1, 15) +
                        "); the fit from the same start ends at " + format_fixed(at->sum, 1, 15));
    return v;
}

}  // namespace torvan::monkey
