// The rules every step must leave the working data in, whatever the user did.
//
// Some things the program keeps on purpose are not faults here: the current range typed into
// the "Current values" boxes may be reversed (it is the user's, and "Calc." says "Theta range
// error" when the generation range is not ordered); a pair is a record of its own (measured
// angle, indices, calculated angle) that outlives the peaks and reflections it was made of
// (page 1's "Erase", typed peaks, the cell page's "Erase" and the wavelength box keep the
// pairs), so only a pair made or changed by the step must point at an existing peak and
// reflection; marks may stay on a row that has gone: they are indexes into fixed lists, -1
// for none.
#include <algorithm>
#include <cmath>
#include <string>

#include "angles.h"
#include "crystal_model.h"
#include "monkey.h"
#include "working_data.h"

namespace torvan::monkey {
namespace {

class Checks {
public:
    std::vector<Failure> found;

    void fail(const std::string& signature, const std::string& detail) {
        for (const Failure& f : found)
            if (f.signature == signature) return;  // the first of a kind says enough
        found.push_back({signature, detail});
    }

    void finite(const char* name, double v) {
        if (!std::isfinite(v)) fail(std::string("non-finite ") + name, name + std::string(" = ") + std::to_string(v));
    }
    template <typename T, std::size_t N>
    void finite(const char* name, const List1<T, N>& list) {
        for (std::size_t i = 1; i <= N; ++i)
            if (!std::isfinite(static_cast<double>(list[static_cast<long>(i)]))) {
                fail(std::string("non-finite ") + name, std::string(name) + "[" + std::to_string(i) + "]");
                return;
            }
    }
    void finite(const char* name, const TCell& c) {
        for (double v : {c.a, c.b, c.c, c.alpha, c.beta, c.gamma}) finite(name, v);
    }
    void count(const char* name, long value, long capacity) {
        if (value < 0 || value > capacity)
            fail(std::string("count ") + name,
                 std::string(name) + " = " + std::to_string(value) + ", capacity " + std::to_string(capacity));
    }
    void ordered(const char* name, double low, double high) {
        if (low > high)
            fail(std::string("order ") + name, std::string(name) + ": " + std::to_string(low) + " > " + std::to_string(high));
    }
    void mark(const char* name, long value, long capacity) {
        if (value < -1 || value > capacity) fail(std::string("mark ") + name, name + std::string(" = ") + std::to_string(value));
    }
};

// Every calculated line lies where the working wavelength puts its d-spacing, inside the full
// range: a list of another wavelength or range would be paired and refined as this one. Both
// are stored as 32-bit floats: d within 2^-23 of its value moves 2-theta by up to
// 2 tan(theta) 2^-23 radians, and the stored angle is rounded once more. Compute takes the
// wavelength back from its 5-decimal box: a wavelength within half a unit of that box's last
// digit (2 tan(theta) 0.5e-5 / lambda radians) is the same one.
void check_calculated_lines(Checks& c) {
    const double lambda = work_values.work_lambda;
    for (int i = 1; i <= calc_refl.calc_count; ++i) {
        const double d = calc_refl.calc_d[i], stored = calc_refl.calc_2theta[i];
        const std::string which = "line " + std::to_string(i) + " (d " + std::to_string(d) + ") at " + std::to_string(stored);
        const double s = lambda / (2 * d);
        if (!(s > 0 && s < 1)) {
            c.fail("calculated line of another wavelength", which + ", no angle at wavelength " + std::to_string(lambda));
            return;
        }
        const double theta = std::asin(s);
        const double angle = kTwoThetaPerRadGen * theta;
        const double slack = kTwoThetaPerRadGen * std::tan(theta) * (std::ldexp(1.0, -23) + 0.5e-5 / lambda) +
                             2 * (std::nextafter(static_cast<float>(angle), 1e9f) - static_cast<float>(angle));
        if (std::fabs(stored - angle) > slack) {
            c.fail("calculated line of another wavelength",
                   which + ", where wavelength " + std::to_string(lambda) + " puts " + std::to_string(angle));
            return;
        }
        const double edge = 1e-4;  // the range's edges pass through the squared reciprocal length
        if (stored < work_values.full_angle_min - edge || stored > work_values.full_angle_max + edge) {
            c.fail("calculated line outside the full range", which + ", range " + std::to_string(work_values.full_angle_min) +
                                                                 " .. " + std::to_string(work_values.full_angle_max));
            return;
        }
    }
}

// A list is generated only from a cell, a system and a space group: one held without them
// was kept through a refused generation. And each line's d is the one its own indices give in
// the working cell: a list of another cell would be paired and refined as this one. The
// program computes d with its truncated degree constant (57.2957), which moves 1/d^2 by up to
// about 5e-6 of itself, and shows an entry with the indices of an equivalent whose d lies
// within 1e-5 of the entry's; the stored d is a 32-bit float (2^-24 of itself). A line off by
// 2e-5 of its d is of another cell.
void check_line_cell(Checks& c) {
    if (calc_refl.calc_count <= 0) return;
    const TCell& w = crystal.cell;
    if (crystal.system_code.empty() || crystal.space_group.empty()) {
        c.fail("calculated lines the inputs refuse", std::to_string(calc_refl.calc_count) + " lines, system \"" +
                                                         crystal.system_code + "\", space group \"" +
                                                         crystal.space_group + "\"");
        return;
    }
    const CellParams cell{w.a, w.b, w.c, w.alpha, w.beta, w.gamma};
    for (int i = 1; i <= calc_refl.calc_count; ++i) {
        const int h = calc_refl.calc_h[i], k = calc_refl.calc_k[i], l = calc_refl.calc_l[i];
        const std::optional<double> d = d_spacing_of(cell, h, k, l);
        const double stored = calc_refl.calc_d[i];
        if (!d || std::fabs(stored - *d) > 2e-5 * *d) {
            c.fail("calculated line of another cell",
                   "line " + std::to_string(i) + " (" + std::to_string(h) + " " + std::to_string(k) + " " +
                       std::to_string(l) + ") d " + std::to_string(stored) + ", the cell " + std::to_string(w.a) + " " +
                       std::to_string(w.b) + " " + std::to_string(w.c) + " " + std::to_string(w.alpha) + " " +
                       std::to_string(w.beta) + " " + std::to_string(w.gamma) + " gives " +
                       (d ? std::to_string(*d) : std::string("none")));
            return;
        }
    }
}

bool is_peak_angle(float angle, const std::vector<float>& also) {
    for (int j = 1; j <= peaks.peak_count; ++j)
        if (static_cast<float>(peaks.peak_angle[j]) == angle) return true;
    return std::find(also.begin(), also.end(), angle) != also.end();
}

bool is_calc_angle(float angle, const std::vector<float>& also) {
    for (int j = 1; j <= calc_refl.calc_count; ++j)
        if (calc_refl.calc_2theta[j] == angle) return true;
    return std::find(also.begin(), also.end(), angle) != also.end();
}

}  // namespace

std::vector<Failure> check_working_data() {
    Checks c;
    c.count("peak_count", peaks.peak_count, kMaxPeaks);
    c.count("profile_count", profile.profile_count, kMaxProfilePoints);
    c.count("calc_count", calc_refl.calc_count, kMaxCalcFilled);
    c.count("sel_count", selection.sel_count, kMaxSelected);
    c.count("second_deriv_count", peak_search_state.second_deriv_count, kMaxProfilePoints);
    c.count("dll_title length", dll_title[1], kDllTitleWords - 1);
    c.count("refine_count", refine_count, kRefineParams);
    if (!c.found.empty()) return c.found;  // the rules below walk the lists by their counts

    const TWorkValues& w = work_values;
    for (auto [name, v] : {std::pair{"angle_min", w.angle_min}, {"angle_max", w.angle_max},
                           {"full_angle_min", w.full_angle_min}, {"full_angle_max", w.full_angle_max},
                           {"work_lambda", w.work_lambda}, {"angle_tolerance", w.angle_tolerance}})
        c.finite(name, v);
    c.finite("cell", crystal.cell);
    c.finite("recip_cell", crystal.recip_cell);
    c.finite("cell_initial", crystal.cell_initial);
    for (const auto& row : crystal.b_matrix)
        for (double v : row) c.finite("b_matrix", v);
    c.finite("sel_obs_2theta", selection.sel_obs_2theta);
    c.finite("sel_calc_2theta", selection.sel_calc_2theta);
    c.finite("calc_d", calc_refl.calc_d);
    c.finite("calc_2theta", calc_refl.calc_2theta);
    c.finite("profile_angle", profile.profile_angle);
    c.finite("profile_intensity", profile.profile_intensity);
    const TProfile& p = profile;
    for (auto [name, v] : {std::pair{"profile_lambda", p.profile_lambda}, {"profile_lambda1", p.profile_lambda1},
                           {"profile_lambda2", p.profile_lambda2}, {"profile_ratio", p.profile_ratio},
                           {"profile_angle_min", p.profile_angle_min}, {"profile_angle_max", p.profile_angle_max},
                           {"profile_int_max", p.profile_int_max}, {"profile_int_min", p.profile_int_min}})
        c.finite(name, v);
    c.finite("peak_angle", peaks.peak_angle);
    c.finite("peak_intensity", peaks.peak_intensity);
    const TPeakList& k = peaks;
    for (auto [name, v] : {std::pair{"peak_lambda", k.peak_lambda}, {"peak_lambda1", k.peak_lambda1},
                           {"peak_lambda2", k.peak_lambda2}, {"peak_ratio", k.peak_ratio},
                           {"peak_angle_min", k.peak_angle_min}, {"peak_angle_max", k.peak_angle_max},
                           {"peak_int_max", k.peak_int_max}, {"peak_int_scale", k.peak_int_scale}})
        c.finite(name, v);
    c.finite("zero_shift", refine_state.zero_shift);
    if (const auto& r = refine_state.result) {
        c.finite("refined cell", r->cell);
        c.finite("refined cell's sigmas", r->cell_sigma);
        for (auto [name, v] : {std::pair{"refined zero", r->zero}, {"refined lambda", r->lambda},
                               {"refined zero's sigma", r->zero_sigma}, {"refined lambda's sigma", r->lambda_sigma}})
            c.finite(name, v);
    }
    c.finite("second_deriv", peak_search_state.second_deriv);
    c.finite("dll_params", dll_params);
    c.finite("dll_flags", dll_flags);
    c.finite("dll_sigmas", dll_sigmas);
    c.finite("dll_h", dll_h);
    c.finite("dll_k", dll_k);
    c.finite("dll_l", dll_l);
    c.finite("dll_2theta", dll_2theta);
    c.finite("dll_fit", dll_fit);
    for (auto [name, v] : {std::pair{"search_threshold", peak_search_state.search_threshold},
                           {"search_min_width", peak_search_state.search_min_width},
                           {"search_max_width", peak_search_state.search_max_width}})
        c.finite(name, v);

    c.ordered("full_angle", w.full_angle_min, w.full_angle_max);
    if (peaks.peak_count > 0) c.ordered("peak_angle range", k.peak_angle_min, k.peak_angle_max);
    if (profile.profile_count > 0) {
        c.ordered("profile_angle range", p.profile_angle_min, p.profile_angle_max);
        c.ordered("profile_int range", p.profile_int_min, p.profile_int_max);
        for (int i = 1; i <= profile.profile_count; ++i) {
            const float v = profile.profile_intensity[i];
            if (!(v >= 0 && v <= 100)) {
                c.fail("profile_intensity outside 0..100", "point " + std::to_string(i) + " = " + std::to_string(v));
                break;
            }
        }
    }
    for (int i = 2; i <= calc_refl.calc_count; ++i) {
        c.ordered("calc_2theta increasing", calc_refl.calc_2theta[i - 1], calc_refl.calc_2theta[i]);
        c.ordered("calc_d decreasing", calc_refl.calc_d[i], calc_refl.calc_d[i - 1]);
    }
    check_calculated_lines(c);
    check_line_cell(c);
    for (int i = 2; i <= selection.sel_count; ++i)
        c.ordered("sel_obs_2theta increasing", selection.sel_obs_2theta[i - 1], selection.sel_obs_2theta[i]);
    for (int i = 1; i <= peaks.peak_count; ++i)
        if (peak_type[i] < 0 || peak_type[i] > 5) {
            c.fail("peak_type outside 0..5", "peak " + std::to_string(i) + " of type " + std::to_string(peak_type[i]));
            break;
        }
    c.mark("marked_peak", marks.marked_peak, kMaxPeaks);
    c.mark("marked_calc", marks.marked_calc, kMaxCalcList);
    c.mark("marked_sel", marks.marked_sel, kMaxSelected);
    return c.found;
}

PairSources pair_sources() {
    PairSources s;
    s.pairs = selection;
    for (int j = 1; j <= std::clamp(peaks.peak_count, 0, kMaxPeaks); ++j)
        s.peak_angles.push_back(static_cast<float>(peaks.peak_angle[j]));
    for (int j = 1; j <= std::clamp<int>(calc_refl.calc_count, 0, kMaxCalcList); ++j) s.calc_angles.push_back(calc_refl.calc_2theta[j]);
    return s;
}

std::vector<Failure> check_new_pairs(const PairSources& before) {
    Checks c;
    // Each side of a pair on its own: re-pairing by indices keeps the measured angle of a pair
    // whose peak a search has since replaced, and gives it a new calculated one.
    std::vector<float> old_obs, old_calc;
    for (int j = 1; j <= std::clamp(before.pairs.sel_count, 0, kMaxSelected); ++j) {
        old_obs.push_back(before.pairs.sel_obs_2theta[j]);
        old_calc.push_back(before.pairs.sel_calc_2theta[j]);
    }
    auto had = [](const std::vector<float>& v, float x) { return std::find(v.begin(), v.end(), x) != v.end(); };
    for (int i = 1; i <= std::clamp(selection.sel_count, 0, kMaxSelected); ++i) {
        const float obs = selection.sel_obs_2theta[i], calc = selection.sel_calc_2theta[i];
        // A list the step emptied may have been remade in between (a wavelength typed on the
        // refinement page re-pairs by indices, and entering the wavelength box then drops the
        // reflections): kept pairs outlive their lists, as after Erase.
        if (!had(old_obs, obs) && peaks.peak_count > 0 && !is_peak_angle(obs, before.peak_angles))
            c.fail("pair without its peak", "pair " + std::to_string(i) + " measured at " + std::to_string(obs) + ", " +
                                                std::to_string(peaks.peak_count) + " peaks");
        if (!had(old_calc, calc) && calc_refl.calc_count > 0 && !is_calc_angle(calc, before.calc_angles))
            c.fail("pair without its reflection", "pair " + std::to_string(i) + " calculated at " +
                                                      std::to_string(calc) + ", " + std::to_string(calc_refl.calc_count) +
                                                      " reflections");
    }
    return c.found;
}

}  // namespace torvan::monkey
