// The refinement page's rules without a window: the texts and deviations of the "Before"
// and "After refinement" lists, and what Exchange, Restore and a new start wavelength do to
// the working data. The two ways of giving the pairs new calculated angles are pairing.h's.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_input.h"
#include "pairing.h"
#include "refinement_driver.h"

namespace torvan {

// sqrt(sum of the squared differences) / (pairs - refined parameters): the figure the
// library reports too. None when there are no more pairs than refined parameters.
std::optional<double> pair_deviation(const std::vector<double>& diffs, int32_t refined);

// "Before refinement": the heading, the texts of pair i (1..sel_count), and every pair's
// observed minus calculated angle; angles halved in theta mode.
std::array<std::string, 5> start_grid_header(bool theta);
std::array<std::string, 5> start_grid_row(int i, bool theta);
std::vector<double> start_differences(bool theta);

// "After refinement": the heading and the texts of row i (1-based) of shown_pairs.
std::array<std::string, 5> result_grid_header(bool theta);
std::array<std::string, 5> result_grid_row(int i, const RefinedPair& pair);

enum class ExchangeOutcome {
    nothing,    // no pairs
    refused,    // no result to take: nothing changed, the answer holds the refusal
    exchanged,  // zero term, wavelength and cell are the refined ones
};
// The refined zero term, wavelength and cell of the latest Compute become the start
// values, when that Compute refined and its result is still shown.
CommandResult<ExchangeOutcome> take_refined_values();

// The saved start cell becomes the cell again with a zero term of 0. A refusal, nothing
// changed, when no start cell was ever saved.
std::optional<Refusal> take_initial_cell();

enum class LambdaEntry { bad, unchanged, changed };
// The start wavelength box as the user left it. `unchanged` when it holds the working
// wavelength, or exactly the text the page wrote for it; `bad`, with its refusal, when it is
// no number.
CommandResult<LambdaEntry> read_lambda_entry(std::string_view text, double& lambda);
// The text the page shows for a start wavelength.
std::string lambda_text(double lambda);

}  // namespace torvan
