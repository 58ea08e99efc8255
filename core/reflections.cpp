#include "reflections.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>

#include "angles.h"
#include "cell_math.h"
#include "errors.h"
#include "space_groups.h"
#include "user_hooks.h"
#include "working_data.h"

namespace torvan {
namespace {

constexpr double kSameD = 0.001;  // angstrom
// Relative d-spacing difference within which a merged member is an equivalent of the
// group's first: the truncated degree constant of the cell mathematics parts equivalents
// by up to about 5e-6. The merge itself takes in reflections up to 0.001 angstrom away,
// tenths of a degree at high angles.
constexpr double kSameReflection = 1e-5;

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
    // The generation's order is that of an exchange sort (for i < j: swap when d(i) < d(j)),
    // whose order among equal d values the merge sees. That sort is quadratic, with millions
    // of swaps for a few thousand candidates; the same order comes from this:
    // - distinct values end in decreasing order;
    // - the order of the members of a tie depends only on where the larger values lie.
    //   Each step of the exchange sort removes the first larger value still in place;
    //   when a member of the tie is in front at that moment, it moves past the other members
    //   up to that larger value. Replayed on the members: for each larger value met, the run
    //   of members collected so far turns by one (its first goes to its end).
    const std::size_t n = c.size();
    std::vector<uint32_t> order(n);
    for (std::size_t p = 0; p < n; ++p) order[p] = static_cast<uint32_t>(p);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return c[a].d > c[b].d || (c[a].d == c[b].d && a < b);
    });
    // Counts of larger values already placed, by position (Fenwick tree).
    std::vector<uint32_t> fen(n + 1, 0);
    auto add = [&](std::size_t p) {
        for (++p; p <= n; p += p & (~p + 1)) ++fen[p];
    };
    auto count_before = [&](std::size_t p) {  // positions < p
        uint32_t s = 0;
        for (; p > 0; p -= p & (~p + 1)) s += fen[p];
        return s;
    };
    auto count_between = [&](std::size_t lo, std::size_t hi) {  // positions lo .. hi-1
        return hi > lo ? count_before(hi) - count_before(lo) : 0u;
    };
    std::deque<uint32_t> run;
    for (std::size_t g = 0; g < n;) {
        std::size_t e = g + 1;
        while (e < n && c[order[e]].d == c[order[g]].d) ++e;
        if (e - g > 1) {
            run.clear();
            auto turn = [&](uint32_t times) {
                for (times %= static_cast<uint32_t>(run.size()); times > 0; --times) {
                    run.push_back(run.front());
                    run.pop_front();
                }
            };
            run.push_back(order[g]);
            for (std::size_t m = g + 1; m < e; ++m) {
                turn(count_between(order[m - 1] + 1, order[m]));
                run.push_back(order[m]);
            }
            turn(count_between(order[e - 1] + 1, n));
            std::copy(run.begin(), run.end(), order.begin() + static_cast<std::ptrdiff_t>(g));
        }
        for (std::size_t m = g; m < e; ++m) add(order[m]);
        g = e;
    }
    std::vector<TRawReflection> sorted(n);
    for (std::size_t i = 0; i < n; ++i) sorted[i] = c[order[i]];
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
        // The entry shows the d-spacing of its first member, so its indices are those of
        // the first member or of an equivalent of it, non-negative ones preferred.
        int32_t h0 = c[i].h, k0 = c[i].k, l0 = c[i].l;
        for (std::size_t j = i + 1; j < n; ++j) {
            if (merged[j]) continue;
            if (std::fabs(c[j].d - c[i].d) > kSameD) break;
            const bool same = std::fabs(c[j].d - c[i].d) <= kSameReflection * c[i].d;
            if (same && c[j].h >= 0 && c[j].k >= 0 && c[j].l >= 0) {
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

bool generate_reflections() {
    BusyCursor busy;
    calc_refl.calc_count = 0;
    set_lattice_letter();

    if (!read_space_group()) return false;

    compute_reciprocal_cell();

    const double lambda = work_values.work_lambda;
    const double smax = 2 * std::sin(work_values.full_angle_max / kTwoThetaPerRadGen) / lambda;
    const TCell& cell = crystal.cell;
    const TCell& rc = crystal.recip_cell;
    const int32_t hmax = index_bound(cell.a, rc.a, smax);
    const int32_t kmax = index_bound(cell.b, rc.b, smax);
    const int32_t lmax = index_bound(cell.c, rc.c, smax);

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
                    return false;
                }
                cand.push_back({h, k, l, 1 / std::sqrt(q)});
            }
        }
    }
    sort_candidates(cand);
    merge_candidates(cand, lambda);
    return true;
}

}  // namespace torvan
