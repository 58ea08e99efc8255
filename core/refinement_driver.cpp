/*
 * Runs one refinement through the library's calcul. run_refinement refuses an empty selection or a
 * missing system. prepare_refinement then reads the wavelength and zero boxes and the refine ticks
 * into dll_params (1 zero, 2 wavelength, 3..8 cell) and dll_flags, a cubic cell gets a computed
 * start a, and fill_call_buffers copies the selected pairs and the title into the 1-based argument
 * arrays. After the call, the report file's identity before and after shows whether a report was
 * written. ended_normally checks the status and every returned number before returned_result packs
 * the buffers into refine_state.result. A refusal or failed call drops any earlier result.
 */
#include "refinement_driver.h"

#include <sys/stat.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <utility>

#include "angles.h"
#include "cell_math.h"
#include "errors.h"
#include "number_text.h"
#include "refinement_results.h"
#include "typed_values.h"
#include "user_hooks.h"
#include "whole_characters.h"

namespace torvan {
namespace {

constexpr int kTitleChars = kDllTitleWords - 1;  // word 1 holds the length

void fill_title() {
    dll_title.fill(0);
    std::string t = crystal.work_title.empty() ? std::string("No Title") : crystal.work_title;
    t.resize(whole_characters(t, kTitleChars));  // the buffer holds a length and 99 codes
    for (std::size_t i = 0; i < t.size(); ++i)
        dll_title[static_cast<long>(i) + 2] = static_cast<int16_t>(static_cast<unsigned char>(t[i]));
    // Word 1 holds the length, which refinement_status reads back.
    dll_title[1] = static_cast<int16_t>(t.size());
}

// A value the library's float can hold.
bool fits_float(double value) { return std::isfinite(value) && std::fabs(value) <= FLT_MAX; }

// A number box as the library will get it: the whole text a number that a float can hold.
bool read_float_box(std::string_view text, double& value) { return convert_real(text, value) == 0 && fits_float(value); }

}  // namespace

std::optional<Refusal> read_start_wavelength(std::string_view text, double& lambda) {
    constexpr const char* kBox = "Error on Lambda!";
    double v = 0;
    // A text that is not a float-sized number gets the bare box message; lambda is written only
    // when both checks pass.
    if (!read_float_box(text, v)) return Refusal{kBox};
    if (const std::optional<std::string> why = wavelength_fault(v)) return Refusal{refusal_naming_box(kBox, *why)};
    lambda = v;
    return std::nullopt;
}

std::optional<Refusal> prepare_refinement(const RefineEntries& entries) {
    // Clearing first leaves every flag this call does not set at 0.
    dll_flags.fill(0.0f);
    const TCell& c = crystal.cell;
    dll_params[3] = static_cast<float>(c.a);
    dll_params[4] = static_cast<float>(c.b);
    dll_params[5] = static_cast<float>(c.c);
    dll_params[6] = static_cast<float>(c.alpha);
    dll_params[7] = static_cast<float>(c.beta);
    dll_params[8] = static_cast<float>(c.gamma);

    double lambda = 0;
    if (std::optional<Refusal> refused = read_start_wavelength(entries.lambda_text, lambda)) return refused;
    work_values.work_lambda = lambda;
    dll_params[2] = static_cast<float>(lambda);

    double zero = 0;
    const bool read = convert_real(entries.zero_text, zero) == 0;
    // The library takes a constant zero shift in degrees of 2-theta; e/R has no angle unit.
    if (refine_state.zero_model != 2) zero = stored_angle(zero, entries.zero_in_theta);
    if (!read || !fits_float(zero)) return Refusal{"Error on Angular Shift!"};
    dll_params[1] = static_cast<float>(zero);

    dll_flags[1] = entries.refine_zero ? 1.0f : 0.0f;
    dll_flags[2] = entries.refine_lambda ? 1.0f : 0.0f;
    for (int i = 0; i < 6; ++i) dll_flags[3 + i] = entries.refine_cell[static_cast<std::size_t>(i)] ? 1.0f : 0.0f;

    refine_count = 0;
    // For example, ticking the zero term, a and c counts 3, so at least 4 selected pairs are
    // needed below.
    for (long i = 1; i <= kRefineParams; ++i)
        if (dll_flags[i] != 0.0f) ++refine_count;

    // At least refine_count + 1 pairs keeps the degrees of freedom in pair_deviation at 1 or more.
    if (selection.sel_count < refine_count + 1) return Refusal{"Nb of selected reflections too low"};
    if (refine_count > kMaxRefinedParams)
        return Refusal{"Too many parameters to refine: at most " + std::to_string(kMaxRefinedParams) +
                       " can be refined at once."};
    // A fixed e/R is not a model the library has: it would shift by the value taken as degrees
    // of 2-theta and hand back a number that is no e/R.
    if (refine_state.zero_model == 2 && !entries.refine_zero && dll_params[1] != 0.0f)
        return Refusal{"With the sample eccentricity model, e/R can only be refined or be 0: "
                       "check \"To refine\" for it, or set its start value to 0."};
    return std::nullopt;
}

double cubic_start_a(double lambda) {
    const int32_t n = selection.sel_count;
    // run_refinement only calls this after refusing an empty selection, so a throw here means a
    // direct misuse.
    if (n <= 0) throw ArithmeticError("Division by zero");
    double sum = 0;
    for (long i = 1; i <= n; ++i) {
        // The sine of theta is 0 only at 0 degrees.
        if (selection.sel_obs_2theta[i] == 0) throw ArithmeticError("Division by zero");
        const double d = bragg_d(selection.sel_obs_2theta[i], lambda, kTwoThetaPerRadGen);
        const double h = selection.sel_h[i], k = selection.sel_k[i], l = selection.sel_l[i];
        // For a cubic cell a = d * sqrt(h^2 + k^2 + l^2): d = 2.0 for (1,1,1) gives about 3.464.
        sum += d * std::sqrt(h * h + k * k + l * l);
    }
    const double a = sum / n;
    if (!std::isfinite(a)) throw ArithmeticError("Invalid floating point operation");
    return a;
}

std::string refinement_status() {
    int n = dll_title[1];
    // Clamping keeps a corrupted length word inside the buffer.
    n = std::max(0, std::min(n, kTitleChars));
    std::string s;
    for (long i = 2; i <= n + 1; ++i) s += static_cast<char>(dll_title[i] & 0xFF);
    return s;
}

namespace {

RefinementRun refused(std::string message) {
    drop_refinement_result();
    return {RefineOutcome::refused, Refusal{std::move(message)}, std::nullopt, std::nullopt};
}

// The file at the report's name: none unless a regular file. The library writes its report
// into a new file that takes the name, so a report of this call is a file that was not there.
std::optional<std::pair<dev_t, ino_t>> report_file() {
    struct stat st {};
    // lstat does not follow links, so a link at the name counts as no report; the device and inode
    // pair identify the file.
    if (::lstat(torvan_api::kReportName, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return std::pair(st.st_dev, st.st_ino);
}

// The request as the library takes it, once the checks passed.
void fill_call_buffers() {
    // Zeroing keeps pairs left over from an earlier, larger selection away from the library.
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
    // With the eccentricity model, a refined zero term goes to the library as flag -1 instead of
    // 1.
    if (refine_state.zero_model == 2 && dll_flags[1] == 1.0f) dll_flags[1] = -1.0f;
}

// The status says success and every number the result is made of is one.
bool ended_normally() {
    if (refinement_status() != torvan_api::kSuccessStatus) return false;
    // A NaN or infinity in any parameter, sigma or returned angle counts as failure.
    for (long i = 1; i <= kRefineParams; ++i)
        if (!std::isfinite(dll_params[i]) || !std::isfinite(dll_sigmas[i])) return false;
    for (long i = 1; i <= selection.sel_count; ++i)
        if (!std::isfinite(dll_2theta[i])) return false;
    return true;
}

// The returned buffers of a call that ended normally, as one value.
RefinementResult returned_result() {
    RefinementResult r;
    r.zero = dll_params[1];
    r.lambda = dll_params[2];
    r.cell = TCell{dll_params[3], dll_params[4], dll_params[5], dll_params[6], dll_params[7], dll_params[8]};
    r.zero_sigma = dll_sigmas[1];
    r.lambda_sigma = dll_sigmas[2];
    r.cell_sigma = TCell{dll_sigmas[3], dll_sigmas[4], dll_sigmas[5], dll_sigmas[6], dll_sigmas[7], dll_sigmas[8]};
    r.refined_params = refine_count;
    r.zero_model = refine_state.zero_model;
    // The pairs are taken from the buffers now, so the kept result does not change when a later
    // call refills them.
    r.pairs = refined_pairs();
    return r;
}

}  // namespace

void drop_refinement_result() { refine_state.result.reset(); }

RefinementRun run_refinement(const RefineEntries& entries, CalculFunction calcul) {
    // An empty selection is an ordinary refusal; a negative or oversized count is a RangeError.
    if (selection.sel_count == 0) return refused("No selected reflections!");
    if (selection.sel_count < 0 || selection.sel_count > kRefineReflections)
        throw RangeError("Range check error: " + std::to_string(selection.sel_count) + " selected reflections");
    if (crystal.system_code.empty()) return refused("No system!");
    // The library gets the first character of the system code as a 16-bit code.
    int16_t dll_system = static_cast<int16_t>(static_cast<unsigned char>(crystal.system_code[0]));

    if (std::optional<Refusal> refusal = prepare_refinement(entries)) return refused(std::move(refusal->message));

    // For a cubic cell the computed start a replaces the typed one.
    if (crystal.system_code == "CUBI") {
        const double a = cubic_start_a(work_values.work_lambda);
        // Checked before the cast, since a larger value does not fit the library's float.
        if (std::fabs(a) > FLT_MAX) throw ArithmeticError("Floating point overflow");
        dll_params[3] = static_cast<float>(a);
    }
    fill_call_buffers();
    const auto report_before = report_file();
    {
        BusyCursor busy;
        calcul(dll_title.data(), &dll_system, dll_params.data(), dll_flags.data(), dll_sigmas.data(),
               dll_h.data(), dll_k.data(), dll_l.data(), dll_2theta.data(), &dll_fit);
    }
    const auto report_after = report_file();
    std::error_code ec;
    const std::filesystem::path report = std::filesystem::absolute(torvan_api::kReportName, ec);
    std::optional<std::string> report_error;
    // A report counts as written only if a regular file exists afterward with a different identity
    // than before. A file rewritten in place keeps its identity and gives report_error.
    if (report_after && report_after != report_before) {
        refine_state.report_path = report.string();
    } else {
        refine_state.report_path.clear();
        // If absolute failed, the message uses the bare report name.
        report_error = "Cannot write " + (ec ? std::string(torvan_api::kReportName) : report.string());
    }
    if (!ended_normally()) {
        drop_refinement_result();
        return {RefineOutcome::failed, Refusal{"DLL error"}, std::nullopt, report_error};
    }
    refine_state.result = returned_result();
    return {RefineOutcome::refined, std::nullopt, refine_state.result, report_error};
}

std::vector<RefinedPair> refined_pairs() {
    std::vector<RefinedPair> pairs;
    const double z = dll_params[1];
    for (long i = 1; i <= selection.sel_count; ++i) {
        const double obs = selection.sel_obs_2theta[i];
        double zero = z * kDegPerRad;
        // The library returns theta, doubled below. Under model 2 the zero term is scaled by the
        // cosine of the observed angle before it is removed.
        if (refine_state.zero_model == 2) zero = z * std::cos(obs / kTwoThetaPerRadGen) * kDegPerRad;
        RefinedPair p;
        p.h = selection.sel_h[i];
        p.k = selection.sel_k[i];
        p.l = selection.sel_l[i];
        p.obs_less_zero = obs - zero;
        p.calc = 2.0 * static_cast<double>(dll_2theta[i]);
        p.diff = p.obs_less_zero - p.calc;
        pairs.push_back(p);
    }
    return pairs;
}

std::vector<RefinedPair> shown_pairs(const RefinementResult& result, bool theta_mode) {
    // In 2-theta mode the stored pairs are returned unchanged.
    if (!theta_mode) return result.pairs;
    std::vector<RefinedPair> shown = result.pairs;
    // Halving is exact: the same figures as from the library's theta angles.
    for (RefinedPair& p : shown) {
        p.obs_less_zero *= 0.5;
        p.calc *= 0.5;
        p.diff = p.obs_less_zero - p.calc;
    }
    return shown;
}

// Five pairs, each 0.02 off, with 3 refined give sqrt(0.002) / 2 = about 0.0224.
std::optional<double> final_deviation(const std::vector<RefinedPair>& pairs, int32_t refined) {
    std::vector<double> diffs;
    for (const auto& p : pairs) diffs.push_back(p.diff);
    return pair_deviation(diffs, refined);
}

// This uses the result's own refined count, not refine_count, which a later call may have changed.
std::optional<double> shown_deviation(const RefinementResult& result, bool theta_mode) {
    return final_deviation(shown_pairs(result, theta_mode), result.refined_params);
}

}  // namespace torvan
