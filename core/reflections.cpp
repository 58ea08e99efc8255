#include "reflections.h"

#include <cmath>
#include <string>

#include "angles.h"
#include "cell_math.h"
#include "errors.h"
#include "space_groups.h"
#include "ui_hooks.h"
#include "working_data.h"

namespace torvan {
namespace {

constexpr double kSameD = 0.001;  // angstrom

// Index bound of one axis. The reciprocal length alone is too short for oblique cells
// (|h| can reach a / d_min), so the larger of the two bounds is taken.
int32_t index_bound(double direct, double recip, double smax) {
    const double by_recip = std::nearbyint(smax / recip) + 1;
    const double by_direct = std::floor(direct * smax) + 1;
    const double bound = std::max(by_recip, by_direct);
    if (!std::isfinite(bound) || bound > 32767)
        throw ArithmeticError("Invalid floating point operation: no usable index bound for this cell and wavelength");
    return bound < 0 ? -1 : static_cast<int32_t>(bound);
}

}  // namespace

void sort_candidates(std::vector<TRawReflection>& c) {
    // Exchange sort on a compact copy of the keys: same swaps, same order of ties.
    const std::size_t n = c.size();
    std::vector<double> d(n);
    std::vector<uint32_t> idx(n);
    for (std::size_t i = 0; i < n; ++i) {
        d[i] = c[i].d;
        idx[i] = static_cast<uint32_t>(i);
    }
    for (std::size_t i = 0; i + 1 < n; ++i) {
        double cur = d[i];
        for (std::size_t j = i + 1; j < n; ++j) {
            if (cur < d[j]) {
                d[i] = d[j];
                d[j] = cur;
                cur = d[i];
                std::swap(idx[i], idx[j]);
            }
        }
    }
    std::vector<TRawReflection> sorted(n);
    for (std::size_t i = 0; i < n; ++i) sorted[i] = c[idx[i]];
    c.swap(sorted);
}

void merge_candidates(const std::vector<TRawReflection>& c, double lambda) {
    const std::size_t n = c.size();
    std::vector<bool> merged(n, false);
    int out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (merged[i]) continue;
        ++out;
        if (out == kMaxCalcList) {
            show_error("Too many calculated reflections (>1000)");
            out = kMaxCalcFilled;
            break;
        }
        int32_t h0 = c[i].h, k0 = c[i].k, l0 = c[i].l;
        for (std::size_t j = i + 1; j < n; ++j) {
            if (merged[j]) continue;
            if (std::fabs(c[j].d - c[i].d) > kSameD) break;
            if (c[j].h >= 0 && c[j].k >= 0 && c[j].l >= 0) {
                h0 = c[j].h;
                k0 = c[j].k;
                l0 = c[j].l;
            }
            merged[j] = true;
        }
        calc_refl.calc_h[out] = static_cast<int16_t>(h0);
        calc_refl.calc_k[out] = static_cast<int16_t>(k0);
        calc_refl.calc_l[out] = static_cast<int16_t>(l0);
        calc_refl.calc_d[out] = static_cast<float>(c[i].d);
        const double s = std::min(1.0, lambda / (2 * c[i].d));
        calc_refl.calc_2theta[out] = static_cast<float>(kTwoThetaPerRadGen * std::asin(s));
    }
    calc_refl.calc_count = static_cast<int16_t>(out);
}

void generate_reflections() {
    BusyCursor busy;
    crystal.lattice_letter = crystal.space_group.substr(0, 1);
    if (crystal.system_code == "RHOM") crystal.lattice_letter = "P";

    int32_t flag = 0;
    read_space_group(flag);
    if (flag == 1) return;

    compute_reciprocal_cell();

    const double lambda = work_values.work_lambda;
    const double smax = 2 * std::sin(work_values.full_angle_max / kTwoThetaPerRadGen) / lambda;
    const TCell& cell = crystal.cell;
    const TCell& rc = crystal.recip_cell;
    const int32_t hmax = index_bound(cell.a, rc.a, smax);
    const int32_t kmax = index_bound(cell.b, rc.b, smax);
    const int32_t lmax = index_bound(cell.c, rc.c, smax);

    calc_refl.calc_count = 0;
    const double smin = 2 * std::sin(work_values.full_angle_min / kTwoThetaPerRadGen) / lambda;
    const double qmin = smin * smin;
    const double qmax = smax * smax;
    if (!std::isfinite(qmin) || !std::isfinite(qmax))
        throw ArithmeticError("Invalid floating point operation: angle range or wavelength");
    if (crystal.lattice_letter.str() == "N") crystal.lattice_letter = "P";

    const auto& b = crystal.b_matrix;
    std::vector<TRawReflection> cand;
    cand.reserve(1024);
    for (int32_t h = hmax; h >= -hmax; --h) {
        for (int32_t k = kmax; k >= -kmax; --k) {
            for (int32_t l = 0; l <= lmax; ++l) {
                int32_t absent = 0;
                test_lattice(h, k, l, absent);
                if (absent) continue;
                const double x = b[0][0] * h + b[0][1] * k + b[0][2] * l;
                const double y = b[1][0] * h + b[1][1] * k + b[1][2] * l;
                const double z = b[2][0] * h + b[2][1] * k + b[2][2] * l;
                const double q = x * x + y * y + z * z;
                if (q < qmin || q > qmax) continue;
                if (static_cast<int>(cand.size()) == kMaxCandidates) {
                    show_error("Too many calculated reflections. Decrease the theta range");
                    calc_refl.calc_count = 0;
                    return;
                }
                cand.push_back({h, k, l, 1 / std::sqrt(q)});
            }
        }
    }
    sort_candidates(cand);
    merge_candidates(cand, lambda);
}

}  // namespace torvan
