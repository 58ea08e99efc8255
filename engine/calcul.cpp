// The library's one entry point: one refinement per call, from the caller's buffers to
// the report and back into the same buffers.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "cell_conversion.h"
#include "least_squares.h"
#include "refine_state.h"
#include "refinement_report.h"
#include "torvan_api.h"
#include "whole_characters.h"

namespace torvan::engine {
namespace {

RefineState g_state;  // the library's static working state; every call sets it afresh

struct Buffers {
    int16_t* title;
    int16_t* system;
    float* params;
    float* flags;
    float* sigmas;
    float* h;
    float* k;
    float* l;
    float* two_theta;
    float* fit;
};

constexpr double kDeg = kDegPerRad;

float to_float(double x) { return static_cast<float>(x); }

// The status goes back as its length without trailing blanks, then one code per word.
void write_status(int16_t* title, std::string_view text) {
    std::size_t n = text.size();
    while (n > 0 && text[n - 1] == ' ') --n;
    n = std::min<std::size_t>(n, torvan_api::kTitleWords - 1);
    title[0] = static_cast<int16_t>(n);
    for (std::size_t i = 0; i < n; ++i) title[i + 1] = static_cast<int16_t>(static_cast<unsigned char>(text[i]));
}

// A Miller index as a float: truncated toward zero; false for one that no integer holds.
bool read_index(float v, int32_t& index) {
    if (!std::isfinite(v) || std::fabs(v) >= 2147483648.0f) {
        index = 0;
        return false;
    }
    index = static_cast<int32_t>(v);
    return true;
}

std::string_view model_failure(ModelStatus m) {
    switch (m) {
        case ModelStatus::zero_q: return status::kZeroQ;
        case ModelStatus::sin_above_one: return status::kSinAboveOne;
        default: return status::kNotFinite;
    }
}

bool all_finite(const Params1& p) {
    return std::all_of(p.begin() + 1, p.end(), [](float x) { return std::isfinite(x); });
}

// Title: a length outside 0..99 would read past the buffer; the report keeps 50 bytes, cut
// at a whole character.
void read_title(const Buffers& b, RefineState& s) {
    const int title_length = std::clamp<int>(b.title[0], 0, torvan_api::kTitleWords - 1);
    std::string title(static_cast<std::size_t>(title_length), ' ');
    for (int i = 0; i < title_length; ++i) title[static_cast<std::size_t>(i)] = static_cast<char>(b.title[i + 1] & 0xFF);
    s.report_title.fill(' ');
    s.report_title_length = static_cast<int>(whole_characters(title, s.report_title.size()));
    std::copy_n(title.begin(), s.report_title_length, s.report_title.begin());
}

// Reflections up to the first 2-theta of 0.0; the buffer becomes observed theta in radians.
// False when an index is no integer.
bool read_reflections(const Buffers& b, RefineState& s) {
    bool indices_ok = true;
    s.refl_count = kMaxReflections;
    for (int i = 1; i <= kMaxReflections; ++i) {
        const float two_theta = b.two_theta[i - 1];
        if (two_theta == 0.0f) {
            s.refl_count = i - 1;
            break;
        }
        indices_ok &= read_index(b.h[i - 1], s.h[i]);
        indices_ok &= read_index(b.k[i - 1], s.k[i]);
        indices_ok &= read_index(b.l[i - 1], s.l[i]);
        s.weights[i] = 1.0f;
        b.two_theta[i - 1] = to_float(double(two_theta) / (2.0 * kDeg));
        s.obs_theta[i] = b.two_theta[i - 1];
    }
    return indices_ok;
}

// The zero-term model, the crystal system's ties, and the parameters and flags as given.
void read_request(const Buffers& b, RefineState& s) {
    b.params[0] *= 0.5f;
    s.shift_model = kConstantShift;
    if (b.flags[0] == -1.0f) {
        s.shift_model = kEccentricity;
        b.flags[0] = 1.0f;
    }

    // A letter outside the seven refines without constraint.
    switch (static_cast<char>(b.system[0] & 0xFF)) {
        case 'C': s.constraint_code = kAllLengthsEqual; break;
        case 'R': s.constraint_code = kAllLengthsEqual; s.angle_tie = true; break;
        case 'Q':
        case 'H': s.constraint_code = kAEqualsB; break;
        default: s.constraint_code = kNoConstraint; break;
    }

    for (int i = 1; i <= kParamCount; ++i) {
        s.param[i] = b.params[i - 1];
        s.flags[i] = b.flags[i - 1];
    }
    s.pass_count = kPassCount;
}

void report_request(const RefineState& s, RefinementReport& report) {
    report.heading(s);
    Params1 as_given = s.param;
    as_given[1] = 2.0f * s.param[1];
    report.initial_values(s.shift_model, as_given, s.flags);
}

// Internal units: theta zero in radians (e/R stays halved), half wavelength, angles in
// radians; then the start cell becomes its reciprocal, which the report shows. False for a
// degenerate start cell.
bool start_reciprocal_cell(RefineState& s, RefinementReport& report) {
    if (s.shift_model == kConstantShift) s.param[1] = to_float(double(s.param[1]) / kDeg);
    s.param[2] = to_float(double(s.param[2]) * 0.5);
    for (int i = 6; i <= 8; ++i) s.param[i] = to_float(double(s.param[i]) / kDeg);

    float volume = 0.0f;
    const bool start_cell_ok = invert_cell(s.param, nullptr, volume);
    Params1 reciprocal_deg = s.param;
    for (int i = 6; i <= 8; ++i) reciprocal_deg[i] = to_float(double(s.param[i]) * kDeg);
    if (!start_cell_ok) {
        reciprocal_deg.fill(std::numeric_limits<float>::quiet_NaN());
        volume = std::numeric_limits<float>::quiet_NaN();
    }
    report.reciprocal_lattice(reciprocal_deg, volume);
    return start_cell_ok;
}

// Unknowns: the flagged parameters, less those tied to another one (they move with it).
void choose_unknowns(RefineState& s) {
    s.flag_count = 0;
    s.free_count = 0;
    for (int i = 1; i <= kParamCount; ++i) {
        if (s.flags[i] == 0.0f) continue;
        ++s.flag_count;
        if (tie_leader(s, i) != i) continue;
        ++s.free_count;
        s.free_param[static_cast<std::size_t>(s.free_count)] = s.param[i];
        s.free_index[static_cast<std::size_t>(s.free_count)] = i;
    }
}

using Stop = std::optional<std::string_view>;  // the status of a call that ends early

Stop failed(RefinementReport& report, std::string_view status) {
    report.failure(status);
    return status;
}

// What stops the call before the fit: every parameter flagged, an index that is no
// integer, a degenerate start cell.
Stop check_request(const RefineState& s, bool indices_ok, bool start_cell_ok, RefinementReport& report) {
    if (s.flag_count == kParamCount) {
        report.refusal();
        return status::kAllParams;
    }
    if (!indices_ok) return failed(report, status::kBadIndex);
    if (!start_cell_ok) return failed(report, status::kDegenerateCell);
    return std::nullopt;
}

// The least squares, the unknowns back into the parameters, and the residuals of the
// refined cell.
Stop least_squares_fit(RefineState& s, RefinementReport& report) {
    const int np = s.free_count;
    ModelStatus model_status = ModelStatus::ok;
    const LsqStatus lsq = least_squares(s, [&s] { return theta_model(s); }, model_status);
    if (lsq == LsqStatus::inversion_failed) return status::kCholesky;
    if (lsq == LsqStatus::model_failed) return failed(report, model_failure(model_status));
    for (int k = 1; k <= np; ++k) s.param[static_cast<std::size_t>(s.free_index[k])] = s.free_param[k];

    // The fit figures and standard errors divide by N - P.
    if (s.refl_count <= np) return failed(report, status::kTooFewReflections);
    model_status = theta_residual(s);
    if (model_status != ModelStatus::ok) return failed(report, model_failure(model_status));
    return std::nullopt;
}

// Standard errors; a tied parameter gets its leader's.
Params1 standard_errors(const RefineState& s) {
    Params1 sigmas{};
    for (int k = 1; k <= s.free_count; ++k) {
        const double diag = s.work_matrix(k, k);
        sigmas[static_cast<std::size_t>(s.free_index[k])] = to_float(std::sqrt(diag) * double(s.fit_scale));
    }
    if (s.constraint_code == kAllLengthsEqual || s.constraint_code == kAEqualsB) sigmas[4] = sigmas[3];
    if (s.constraint_code == kAllLengthsEqual) sigmas[5] = sigmas[3];
    if (s.angle_tie) sigmas[7] = sigmas[8] = sigmas[6];
    return sigmas;
}

// What a fit gives besides the parameters: in the units the caller and the report take.
struct Refined {
    Params1 sigmas{};
    Params1 reciprocal{};  // the refined reciprocal cell, angles in degrees
    double volume = 0.0;   // of the direct cell
    Params1 shown{};       // the parameters as reported, the zero term in its given unit
    double theta_figure = 0.0, two_theta_figure = 0.0;
    float fit = 0.0f;
};

// The refined reciprocal cell becomes the direct cell with its errors, in output units.
// The zero term's error goes out in the unit of its value: degrees of 2-theta for the
// constant shift, e/R (twice the working half) for the eccentricity.
Stop direct_cell(RefineState& s, Refined& r, RefinementReport& report) {
    r.reciprocal = s.param;
    for (int i = 6; i <= 8; ++i) r.reciprocal[i] = to_float(double(s.param[i]) * kDeg);

    float reciprocal_volume = 0.0f;
    if (!invert_cell(s.param, &r.sigmas, reciprocal_volume)) return failed(report, status::kDegenerateCell);

    r.sigmas[1] = to_float(double(r.sigmas[1]) * (s.shift_model == kConstantShift ? 2.0 * kDeg : 2.0));
    r.sigmas[2] = to_float(double(r.sigmas[2]) * 2.0);
    r.volume = 1.0 / double(reciprocal_volume);
    s.param[2] = to_float(double(s.param[2]) * 2.0);
    for (int i = 6; i <= 8; ++i) {
        s.param[i] = to_float(double(s.param[i]) * kDeg);
        r.sigmas[i] = to_float(double(r.sigmas[i]) * kDeg);
    }
    return std::nullopt;
}

// The zero term of a reflection at observed theta `o`, radians of theta.
double zero_at(const RefineState& s, double o) {
    return s.shift_model == kConstantShift ? double(s.param[1]) : double(s.param[1]) * std::cos(o);
}

// Calculated angles as the caller takes them, the two fit figures, the reported values.
void fit_figures(RefineState& s, Refined& r) {
    const int n = s.refl_count;
    const int np = s.free_count;
    double sum_theta = 0.0, sum_two_theta = 0.0;
    for (int i = 1; i <= n; ++i) {
        const double o = s.obs_theta[i];
        const double c = s.work_matrix(i, np + 2);
        const double z = zero_at(s, o);
        s.calc_theta_out[i] = to_float((c - z) * kDeg);
        const double diff = (o - c) * kDeg;
        sum_theta += diff * diff;
        sum_two_theta += (2.0 * diff) * (2.0 * diff);
    }
    r.theta_figure = std::sqrt(sum_theta) / double(n - np);
    r.two_theta_figure = std::sqrt(sum_two_theta) / double(n - np);
    r.fit = to_float(r.two_theta_figure);

    r.shown = s.param;
    r.shown[1] = s.shift_model == kConstantShift ? to_float(2.0 * double(s.param[1]) * kDeg)
                                                 : to_float(2.0 * double(s.param[1]));
}

bool all_finite(const RefineState& s, const Refined& r) {
    bool finite = all_finite(s.param) && all_finite(r.sigmas) && all_finite(r.shown) && std::isfinite(r.fit) &&
                  std::isfinite(r.volume);
    for (int i = 1; i <= s.refl_count; ++i) finite = finite && std::isfinite(s.calc_theta_out[i]);
    return finite;
}

void report_results(const RefineState& s, const Refined& r, RefinementReport& report) {
    report.final_values(s.shift_model, r.shown, r.sigmas);
    report.reciprocal_lattice(r.reciprocal, r.volume);
    report.table_head();
    const int np = s.free_count;
    for (int i = 1; i <= s.refl_count; ++i) {
        const double o = s.obs_theta[i];
        const double c = s.work_matrix(i, np + 2);
        const double z = zero_at(s, o);
        report.table_row({s.h[i], s.k[i], s.l[i], 2.0 * o * kDeg, 2.0 * (o - z) * kDeg, 2.0 * (c - z) * kDeg,
                          2.0 * (o - c) * kDeg});
    }
    report.fit_lines(r.theta_figure, r.two_theta_figure);
}

// Written back only at the end: a failed call leaves the results of the caller untouched.
void write_back(const Buffers& b, const RefineState& s, const Refined& r) {
    for (int i = 1; i <= kParamCount; ++i) {
        b.params[i - 1] = s.param[i];
        b.sigmas[i - 1] = r.sigmas[i];
    }
    b.params[0] = to_float(double(s.param[1]) * 2.0);
    for (int i = 1; i <= s.refl_count; ++i) b.two_theta[i - 1] = s.calc_theta_out[i];
    *b.fit = r.fit;
}

// One call: the request read, checked and reported, the fit, its results reported and
// handed back. Returns the status text.
std::string_view run(const Buffers& b, RefineState& s, RefinementReport& report) {
    report.open();
    read_title(b, s);
    const bool indices_ok = read_reflections(b, s);
    read_request(b, s);
    report_request(s, report);
    const bool start_cell_ok = start_reciprocal_cell(s, report);
    choose_unknowns(s);
    report.parameter_count(s.free_count);
    if (const Stop stop = check_request(s, indices_ok, start_cell_ok, report)) return *stop;
    if (const Stop stop = least_squares_fit(s, report)) return *stop;

    Refined r;
    r.sigmas = standard_errors(s);
    if (const Stop stop = direct_cell(s, r, report)) return *stop;
    fit_figures(s, r);
    if (!all_finite(s, r)) return *failed(report, status::kNotFinite);
    report_results(s, r, report);
    write_back(b, s, r);
    return status::kSuccess;
}

}  // namespace
}  // namespace torvan::engine

extern "C" __attribute__((visibility("default"))) void calcul(int16_t* title, int16_t* system, float* params,
                                                              float* flags, float* sigmas, float* h, float* k,
                                                              float* l, float* two_theta, float* fit) {
    using namespace torvan::engine;
    if (!title) return;
    std::string_view result = status::kInternal;
    try {
        if (system && params && flags && sigmas && h && k && l && two_theta && fit) {
            RefinementReport report;
            g_state = RefineState{};
            result = run({title, system, params, flags, sigmas, h, k, l, two_theta, fit}, g_state, report);
        }
    } catch (...) {
        result = status::kInternal;
    }
    write_status(title, result);
}
