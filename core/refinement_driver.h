// The refinement driver: the program's one caller of the library's `calcul`. It checks
// the request, fills the argument buffers from the working data and the page's entries,
// calls the library and takes its results back. No window is needed: the page hands
// over its texts and check boxes, and shows what comes back.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_input.h"
#include "list1.h"
#include "working_data.h"

namespace torvan {

// The library refines at most seven parameters at once; eight are refused.
constexpr int kMaxRefinedParams = 7;

// What the refinement page holds when "Compute" is pressed.
struct RefineEntries {
    std::string lambda_text;         // start wavelength box
    std::string zero_text;           // start zero term box: degrees of the angle shown, or e/R
    bool zero_in_theta = false;      // theta is shown: a constant zero shift is typed in theta
    std::array<bool, 6> refine_cell{};  // a, b, c, alpha, beta, gamma
    bool refine_zero = false;
    bool refine_lambda = false;
};

using torvan_api::CalculFunction;

enum class RefineOutcome { refused, failed, refined };

// What one "Compute" gave. The driver shows nothing: the page shows the refusal or the result.
struct RefinementRun {
    RefineOutcome outcome = RefineOutcome::refused;
    std::optional<Refusal> refusal;          // not refined: the error box's text
    std::optional<RefinementResult> result;  // refined: also kept as refine_state.result
    // The library was called and did not write its report: the message that says so.
    std::optional<std::string> report_error;
};

// The start wavelength box: the whole text a number that the library's float can hold and
// greater than 0, else "Error on Lambda!" (with the reason for a number that is no wavelength).
std::optional<Refusal> read_start_wavelength(std::string_view text, double& lambda);

// Reads the entries into the buffers; the refusal when the request stops there.
std::optional<Refusal> prepare_refinement(const RefineEntries& entries);

// The whole request: checks, buffers (the library's arguments in the working data), the
// call and the status. Keeps the result of a call that ended normally as
// refine_state.result and drops any earlier one otherwise. After a call, the report's path
// is kept as refine_state.report_path when the call wrote it (a new file at the report's
// name), and cleared otherwise.
RefinementRun run_refinement(const RefineEntries& entries, CalculFunction calcul);

// The kept result goes: it is no longer that of the pairs shown.
void drop_refinement_result();

// The status text the library left in `dll_title`.
std::string refinement_status();

// Start value of a for a cubic cell: the mean of d * sqrt(h^2 + k^2 + l^2) over the pairs.
double cubic_start_a(double lambda);

// The pairs after a call that ended normally, from the returned buffers, in 2-theta.
std::vector<RefinedPair> refined_pairs();

// The pairs as shown: every angle and difference halved in theta mode.
std::vector<RefinedPair> shown_pairs(const RefinementResult& result, bool theta_mode);

// sqrt(sum of squared differences) / (pairs - refined parameters); none when that is not > 0.
std::optional<double> final_deviation(const std::vector<RefinedPair>& pairs, int32_t refined);

// The deviation of the pairs as shown.
std::optional<double> shown_deviation(const RefinementResult& result, bool theta_mode);

}  // namespace torvan
