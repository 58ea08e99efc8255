// The library's one entry point: one refinement per call, from the caller's buffers to
// the report and back into the same buffers.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "cell_conversion.h"
#include "least_squares.h"
#include "refine_state.h"
#include "refinement_report.h"
#include "torvan_api.h"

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

std::string_view run(const Buffers& b, RefineState& s, RefinementReport& report) {
    report.open();

    // Title: a length outside 0..99 would read past the buffer; the report keeps 50 characters.
    const int title_length = std::clamp<int>(b.title[0], 0, torvan_api::kTitleWords - 1);
    s.report_title.fill(' ');
    s.report_title_length = std::min<int>(title_length, static_cast<int>(s.report_title.size()));
    for (int i = 0; i < s.report_title_length; ++i)
        s.report_title[static_cast<std::size_t>(i)] = static_cast<char>(b.title[i + 1] & 0xFF);

    // Reflections up to the first 2-theta of 0.0; the buffer becomes observed theta in radians.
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

    report.heading(s);
    Params1 as_given = s.param;
    as_given[1] = 2.0f * s.param[1];
    report.initial_values(s.shift_model, as_given, s.flags);

    // Internal units: theta zero in radians (e/R stays halved), half wavelength, angles in radians.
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

    // Unknowns: the flagged parameters, less those tied to another one (they move with it).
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
    const int np = s.free_count;
    report.parameter_count(np);

    if (s.flag_count == kParamCount) {
        report.refusal();
        return status::kAllParams;
    }
    if (!indices_ok) {
        report.failure(status::kBadIndex);
        return status::kBadIndex;
    }
    if (!start_cell_ok) {
        report.failure(status::kDegenerateCell);
        return status::kDegenerateCell;
    }

    ModelStatus model_status = ModelStatus::ok;
    const LsqStatus lsq = least_squares(s, [&s] { return theta_model(s); }, model_status);
    if (lsq == LsqStatus::inversion_failed) return status::kCholesky;
    if (lsq == LsqStatus::model_failed) {
        report.failure(model_failure(model_status));
        return model_failure(model_status);
    }
    for (int k = 1; k <= np; ++k) s.param[static_cast<std::size_t>(s.free_index[k])] = s.free_param[k];

    // The fit figures and standard errors divide by N - P.
    if (s.refl_count <= np) {
        report.failure(status::kTooFewReflections);
        return status::kTooFewReflections;
    }
    model_status = theta_residual(s);
    if (model_status != ModelStatus::ok) {
        report.failure(model_failure(model_status));
        return model_failure(model_status);
    }

    // Standard errors; a tied parameter gets its leader's.
    Params1 sigmas{};
    for (int k = 1; k <= np; ++k) {
        const double diag = s.work_matrix(k, k);
        sigmas[static_cast<std::size_t>(s.free_index[k])] = to_float(std::sqrt(diag) * double(s.fit_scale));
    }
    if (s.constraint_code == kAllLengthsEqual || s.constraint_code == kAEqualsB) sigmas[4] = sigmas[3];
    if (s.constraint_code == kAllLengthsEqual) sigmas[5] = sigmas[3];
    if (s.angle_tie) sigmas[7] = sigmas[8] = sigmas[6];

    Params1 reciprocal_final = s.param;
    for (int i = 6; i <= 8; ++i) reciprocal_final[i] = to_float(double(s.param[i]) * kDeg);

    float reciprocal_volume = 0.0f;
    if (!invert_cell(s.param, &sigmas, reciprocal_volume)) {
        report.failure(status::kDegenerateCell);
        return status::kDegenerateCell;
    }

    // Output units. The zero term's error goes out in the unit of its value: degrees of
    // 2-theta for the constant shift, e/R (twice the working half) for the eccentricity.
    sigmas[1] = to_float(double(sigmas[1]) * (s.shift_model == kConstantShift ? 2.0 * kDeg : 2.0));
    sigmas[2] = to_float(double(sigmas[2]) * 2.0);
    const double refined_volume = 1.0 / double(reciprocal_volume);
    s.param[2] = to_float(double(s.param[2]) * 2.0);
    for (int i = 6; i <= 8; ++i) {
        s.param[i] = to_float(double(s.param[i]) * kDeg);
        sigmas[i] = to_float(double(sigmas[i]) * kDeg);
    }

    const int n = s.refl_count;
    double sum_theta = 0.0, sum_two_theta = 0.0;
    for (int i = 1; i <= n; ++i) {
        const double o = s.obs_theta[i];
        const double c = s.work_matrix(i, np + 2);
        const double z = s.shift_model == kConstantShift ? double(s.param[1]) : double(s.param[1]) * std::cos(o);
        s.calc_theta_out[i] = to_float((c - z) * kDeg);
        const double diff = (o - c) * kDeg;
        sum_theta += diff * diff;
        sum_two_theta += (2.0 * diff) * (2.0 * diff);
    }
    const double theta_figure = std::sqrt(sum_theta) / double(n - np);
    const double two_theta_figure = std::sqrt(sum_two_theta) / double(n - np);
    const float fit = to_float(two_theta_figure);

    Params1 final_values = s.param;
    final_values[1] = s.shift_model == kConstantShift ? to_float(2.0 * double(s.param[1]) * kDeg)
                                                      : to_float(2.0 * double(s.param[1]));
    bool finite = all_finite(s.param) && all_finite(sigmas) && all_finite(final_values) &&
                  std::isfinite(fit) && std::isfinite(refined_volume);
    for (int i = 1; i <= n; ++i) finite = finite && std::isfinite(s.calc_theta_out[i]);
    if (!finite) {
        report.failure(status::kNotFinite);
        return status::kNotFinite;
    }

    report.final_values(s.shift_model, final_values, sigmas);
    report.reciprocal_lattice(reciprocal_final, refined_volume);
    report.table_head();
    for (int i = 1; i <= n; ++i) {
        const double o = s.obs_theta[i];
        const double c = s.work_matrix(i, np + 2);
        const double z = s.shift_model == kConstantShift ? double(s.param[1]) : double(s.param[1]) * std::cos(o);
        report.table_row({s.h[i], s.k[i], s.l[i], 2.0 * o * kDeg, 2.0 * (o - z) * kDeg, 2.0 * (c - z) * kDeg,
                          2.0 * (o - c) * kDeg});
    }
    report.fit_lines(theta_figure, two_theta_figure);

    // Write back only now: a failed call leaves the results of the caller untouched.
    for (int i = 1; i <= kParamCount; ++i) {
        b.params[i - 1] = s.param[i];
        b.sigmas[i - 1] = sigmas[i];
    }
    b.params[0] = to_float(double(s.param[1]) * 2.0);
    for (int i = 1; i <= n; ++i) b.two_theta[i - 1] = s.calc_theta_out[i];
    *b.fit = fit;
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
