#include "refinement_results.h"

#include <cmath>

#include "angles.h"
#include "cell_entry.h"
#include "number_text.h"
#include "refinement_driver.h"
#include "user_hooks.h"
#include "working_data.h"

namespace torvan {
namespace {

std::string hkl_text(int32_t h, int32_t k, int32_t l, int width) {
    return format_fixed(h, width, 0) + format_fixed(k, width, 0) + format_fixed(l, width, 0);
}

}  // namespace

std::optional<double> pair_deviation(const std::vector<double>& diffs, int32_t refined) {
    const long dof = static_cast<long>(diffs.size()) - refined;
    if (dof <= 0) return std::nullopt;
    double s = 0;
    for (double d : diffs) s += d * d;
    return std::sqrt(s) / static_cast<double>(dof);
}

std::array<std::string, 5> start_grid_header(bool theta) {
    return {"Nb.", "h   k   l", theta ? "T Obs" : "2T Obs", theta ? "T Calc" : "2T Calc", "Diff."};
}

std::array<std::string, 5> start_grid_row(int i, bool theta) {
    const double obs = selection.sel_obs_2theta.at(i);
    const double calc = selection.sel_calc_2theta.at(i);
    return {format_fixed(i, 2, 0), hkl_text(selection.sel_h.at(i), selection.sel_k.at(i), selection.sel_l.at(i), 3),
            format_shown(shown_angle(obs, theta), 8, 3), format_shown(shown_angle(calc, theta), 8, 3),
            format_shown(shown_angle(obs - calc, theta), 8, 4)};
}

std::vector<double> start_differences(bool theta) {
    std::vector<double> d;
    for (long i = 1; i <= selection.sel_count; ++i)
        d.push_back(shown_angle(static_cast<double>(selection.sel_obs_2theta[i]) - selection.sel_calc_2theta[i], theta));
    return d;
}

std::array<std::string, 5> result_grid_header(bool theta) {
    return {"No.", "h k l", theta ? "TObs-shift" : "2TObs-shift", theta ? "TCalc" : "2TCalc", "Dif."};
}

std::array<std::string, 5> result_grid_row(int i, const RefinedPair& pair) {
    return {format_fixed(i, 0, 0), hkl_text(pair.h, pair.k, pair.l, 2), format_shown(pair.obs_less_zero, 8, 3),
            format_shown(pair.calc, 8, 3), format_shown(pair.diff, 8, 4)};
}

CommandResult<ExchangeOutcome> take_refined_values() {
    if (selection.sel_count == 0) return {ExchangeOutcome::nothing, std::nullopt};
    // Only a refinement that ended normally has refined values: after a refusal the buffers
    // hold the typed start values (the zero in degrees), before any call zeros.
    if (!refine_state.result)
        return {ExchangeOutcome::refused,
                Refusal{"No refined values to exchange: press Compute and let the refinement end normally first."}};
    const RefinementResult& r = *refine_state.result;
    // The two models' zero terms are different quantities: one cannot stand for the other.
    if (r.zero_model != refine_state.zero_model)
        return {ExchangeOutcome::refused,
                Refusal{std::string("The zero term was refined as ") +
                        (r.zero_model == 2 ? "a sample eccentricity" : "a constant shift") +
                        ": choose that model again, or press Compute, before Exchange."}};
    refine_state.zero_shift = r.zero;
    work_values.work_lambda = r.lambda;
    crystal.cell = r.cell;
    return {ExchangeOutcome::exchanged, std::nullopt};
}

std::optional<Refusal> take_initial_cell() {
    // Before any "Calc.", cell file or save there is no start cell: restoring it would wipe
    // the cell the user typed.
    if (has_zero_parameter(crystal.cell_initial)) return Refusal{"No initial cell to restore: press Calc. first."};
    crystal.cell = crystal.cell_initial;
    refine_state.zero_shift = 0;
    return std::nullopt;
}

std::string lambda_text(double lambda) { return format_fixed(lambda, 8, 5); }

CommandResult<LambdaEntry> read_lambda_entry(std::string_view text, double& lambda) {
    if (std::optional<Refusal> refused = read_start_wavelength(text, lambda)) return {LambdaEntry::bad, refused};
    // After Exchange the wavelength is the library's, with more decimals than the box shows:
    // leaving the box as the page wrote it changes nothing.
    if (lambda == work_values.work_lambda || text == lambda_text(work_values.work_lambda))
        return {LambdaEntry::unchanged, std::nullopt};
    return {LambdaEntry::changed, std::nullopt};
}

}  // namespace torvan
