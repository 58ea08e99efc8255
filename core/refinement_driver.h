// The refinement driver: the program's one caller of the library's `calcul`. It checks
// the request, fills the argument buffers from the working data and the page's entries,
// calls the library and takes its results back. No window is needed: the page hands
// over its texts and check boxes, and shows what comes back.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "list1.h"
#include "working_data.h"

namespace torvan {

// The library refines at most seven parameters at once; eight are refused.
constexpr int kMaxRefinedParams = 7;

// What the refinement page holds when "Compute" is pressed.
struct RefineEntries {
    std::string lambda_text;         // start wavelength box
    std::string zero_text;           // start zero term box: degrees 2-theta, or e/R
    std::array<bool, 6> refine_cell{};  // a, b, c, alpha, beta, gamma
    bool refine_zero = false;
    bool refine_lambda = false;
};

using torvan_api::CalculFunction;

enum class RefineOutcome { refused, failed, refined };

// A number box as the library will get it: the whole text a number that a float can hold.
bool read_float_box(std::string_view text, double& value);

// Reads the entries into the buffers; refused = 1 when the request stops (a message was shown).
void prepare_refinement(const RefineEntries& entries, int32_t& refused);

// The whole request: checks, buffers (the library's arguments in the working data), the
// call, the status, and on success `refined_ok` and `cell_refined`. Shows the messages itself; the caller refreshes the page on `refined`.
RefineOutcome run_refinement(const RefineEntries& entries, CalculFunction calcul);

// The status text the library left in `dll_title`.
std::string refinement_status();

// Start value of a for a cubic cell: the mean of d * sqrt(h^2 + k^2 + l^2) over the pairs.
double cubic_start_a(double lambda);

// One row of the "After refinement" list, angles in the display mode.
struct RefinedPair {
    int32_t h = 0, k = 0, l = 0;
    double obs_less_zero = 0;  // observed angle less the zero term of the pair
    double calc = 0;           // calculated angle of the refined cell
    double diff = 0;
};

// The pairs after a successful call, from the returned buffers (theta or 2-theta as shown).
std::vector<RefinedPair> refined_pairs(bool theta_mode);

// sqrt(sum of squared differences) / (pairs - refined parameters); false when that is not > 0.
bool final_deviation(const std::vector<RefinedPair>& rows, double& deviation);

}  // namespace torvan
