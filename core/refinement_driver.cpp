#include "refinement_driver.h"

#include <cfloat>
#include <cmath>

#include "angles.h"
#include "cell_math.h"
#include "errors.h"
#include "number_text.h"
#include "refinement_results.h"
#include "user_hooks.h"

namespace torvan {
namespace {

constexpr int kTitleChars = kDllTitleWords - 1;  // word 1 holds the length

void fill_title() {
    dll_title.fill(0);
    std::string t = crystal.work_title.empty() ? std::string("No Title") : crystal.work_title;
    if (t.size() > kTitleChars) t.resize(kTitleChars);  // the buffer holds a length and 99 codes
    for (std::size_t i = 0; i < t.size(); ++i)
        dll_title[static_cast<long>(i) + 2] = static_cast<int16_t>(static_cast<unsigned char>(t[i]));
    dll_title[1] = static_cast<int16_t>(t.size());
}

}  // namespace

bool read_float_box(std::string_view text, double& value) {
    if (convert_real(text, value) != 0) return false;
    return std::isfinite(value) && std::fabs(value) <= FLT_MAX;
}

void prepare_refinement(const RefineEntries& entries, int32_t& refused) {
    refused = 0;
    dll_flags.fill(0.0f);
    const TCell& c = crystal.cell;
    dll_params[3] = static_cast<float>(c.a);
    dll_params[4] = static_cast<float>(c.b);
    dll_params[5] = static_cast<float>(c.c);
    dll_params[6] = static_cast<float>(c.alpha);
    dll_params[7] = static_cast<float>(c.beta);
    dll_params[8] = static_cast<float>(c.gamma);

    double lambda = 0;
    if (!read_float_box(entries.lambda_text, lambda)) {
        show_error("Error on Lambda!");
        refused = 1;
        return;
    }
    work_values.work_lambda = lambda;
    dll_params[2] = static_cast<float>(lambda);

    double zero = 0;
    if (!read_float_box(entries.zero_text, zero)) {
        show_error("Error on Angular Shift!");
        refused = 1;
        return;
    }
    dll_params[1] = static_cast<float>(zero);

    dll_flags[1] = entries.refine_zero ? 1.0f : 0.0f;
    dll_flags[2] = entries.refine_lambda ? 1.0f : 0.0f;
    for (int i = 0; i < 6; ++i) dll_flags[3 + i] = entries.refine_cell[static_cast<std::size_t>(i)] ? 1.0f : 0.0f;

    refine_count = 0;
    for (long i = 1; i <= kRefineParams; ++i)
        if (dll_flags[i] != 0.0f) ++refine_count;

    if (selection.sel_count < refine_count + 1) {
        show_error("Nb of selected reflections too low");
        refused = 1;
        return;
    }
    if (refine_count > kMaxRefinedParams) {
        show_error("Too many parameters to refine: at most " + std::to_string(kMaxRefinedParams) +
                   " can be refined at once.");
        refused = 1;
        return;
    }
    // A fixed e/R is not a model the library has: it would shift by the value taken as degrees
    // of 2-theta and hand back a number that is no e/R.
    if (refine_state.zero_model == 2 && !entries.refine_zero && dll_params[1] != 0.0f) {
        show_error("With the sample eccentricity model, e/R can only be refined or be 0: "
                   "check \"To refine\" for it, or set its start value to 0.");
        refused = 1;
        return;
    }
}

double cubic_start_a(double lambda) {
    const int32_t n = selection.sel_count;
    if (n <= 0) throw ArithmeticError("Division by zero");
    double sum = 0;
    for (long i = 1; i <= n; ++i) {
        // The sine of theta is 0 only at 0 degrees.
        if (selection.sel_obs_2theta[i] == 0) throw ArithmeticError("Division by zero");
        const double d = bragg_d(selection.sel_obs_2theta[i], lambda, kTwoThetaPerRadGen);
        const double h = selection.sel_h[i], k = selection.sel_k[i], l = selection.sel_l[i];
        sum += d * std::sqrt(h * h + k * k + l * l);
    }
    const double a = sum / n;
    if (!std::isfinite(a)) throw ArithmeticError("Invalid floating point operation");
    return a;
}

std::string refinement_status() {
    int n = dll_title[1];
    n = std::max(0, std::min(n, kTitleChars));
    std::string s;
    for (long i = 2; i <= n + 1; ++i) s += static_cast<char>(dll_title[i] & 0xFF);
    return s;
}

RefineOutcome run_refinement(const RefineEntries& entries, CalculFunction calcul) {
    if (selection.sel_count == 0) {
        show_error("No selected reflections!");
        return RefineOutcome::refused;
    }
    if (selection.sel_count < 0 || selection.sel_count > kRefineReflections)
        throw RangeError("Range check error: " + std::to_string(selection.sel_count) + " selected reflections");
    if (crystal.system_code.empty()) {
        show_error("No system!");
        return RefineOutcome::refused;
    }
    int16_t dll_system = static_cast<int16_t>(static_cast<unsigned char>(crystal.system_code[0]));

    int32_t refused = 0;
    prepare_refinement(entries, refused);
    if (refused == 1) return RefineOutcome::refused;

    if (crystal.system_code == "CUBI") {
        const double a = cubic_start_a(work_values.work_lambda);
        if (std::fabs(a) > FLT_MAX) throw ArithmeticError("Floating point overflow");
        dll_params[3] = static_cast<float>(a);
    }

    dll_h.fill(0.0f);
    dll_k.fill(0.0f);
    dll_l.fill(0.0f);
    dll_2theta.fill(0.0f);
    for (long i = 1; i <= selection.sel_count; ++i) {
        dll_h[i] = selection.sel_h[i];
        dll_k[i] = selection.sel_k[i];
        dll_l[i] = selection.sel_l[i];
        dll_2theta[i] = selection.sel_obs_2theta[i];
    }
    fill_title();
    if (refine_state.zero_model == 2 && dll_flags[1] == 1.0f) dll_flags[1] = -1.0f;

    {
        BusyCursor busy;
        calcul(dll_title.data(), &dll_system, dll_params.data(), dll_flags.data(), dll_sigmas.data(),
               dll_h.data(), dll_k.data(), dll_l.data(), dll_2theta.data(), &dll_fit);
    }

    bool ok = refinement_status() == torvan_api::kSuccessStatus;
    if (ok) {
        for (long i = 1; i <= kRefineParams; ++i)
            if (!std::isfinite(dll_params[i])) ok = false;
    }
    if (!ok) {
        refine_state.refined_ok = false;
        show_error("DLL error");
        return RefineOutcome::failed;
    }
    refine_state.refined_ok = true;
    refine_state.cell_refined = TCell{dll_params[3], dll_params[4], dll_params[5],
                                      dll_params[6], dll_params[7], dll_params[8]};
    return RefineOutcome::refined;
}

std::vector<RefinedPair> refined_pairs(bool theta_mode) {
    std::vector<RefinedPair> rows;
    const double z = dll_params[1];
    const double half = theta_mode ? 0.5 : 1.0;
    for (long i = 1; i <= selection.sel_count; ++i) {
        const double obs = selection.sel_obs_2theta[i];
        double zero = z * kDegPerRad;
        if (refine_state.zero_model == 2) zero = z * std::cos(obs / kTwoThetaPerRadGen) * kDegPerRad;
        RefinedPair r;
        r.h = selection.sel_h[i];
        r.k = selection.sel_k[i];
        r.l = selection.sel_l[i];
        r.obs_less_zero = (obs - zero) * half;
        r.calc = theta_mode ? static_cast<double>(dll_2theta[i]) : 2.0 * static_cast<double>(dll_2theta[i]);
        r.diff = r.obs_less_zero - r.calc;
        rows.push_back(r);
    }
    return rows;
}

bool final_deviation(const std::vector<RefinedPair>& rows, double& deviation) {
    std::vector<double> diffs;
    for (const auto& r : rows) diffs.push_back(r.diff);
    const std::optional<double> d = pair_deviation(diffs, refine_count);
    if (d) deviation = *d;
    return d.has_value();
}

}  // namespace torvan
