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

constexpr int kRefineParams = 8;      // zero, lambda, a, b, c, alpha, beta, gamma
constexpr int kRefineReflections = 500;
// The library refines at most seven parameters at once; eight are refused.
constexpr int kMaxRefinedParams = 7;

// Arguments 3 to 10 of `calcul` (argument 1 is `dll_title` of the working data).
extern List1<float, kRefineParams> dll_params;
extern List1<float, kRefineParams> dll_flags;
extern List1<float, kRefineParams> dll_sigmas;
extern List1<float, kRefineReflections> dll_h;
extern List1<float, kRefineReflections> dll_k;
extern List1<float, kRefineReflections> dll_l;
extern List1<float, kRefineReflections> dll_2theta;
extern float dll_fit;
// Flagged parameters of the last request that got past the wavelength and zero checks.
extern int32_t refine_count;

// What the refinement page holds when "Compute" is pressed.
struct RefineEntries {
    std::string lambda_text;         // start wavelength box
    std::string zero_text;           // start zero term box: degrees 2-theta, or e/R
    std::array<bool, 6> refine_cell{};  // a, b, c, alpha, beta, gamma
    bool refine_zero = false;
    bool refine_lambda = false;
};

using CalculFunction = void (*)(int16_t* title, int16_t* system, float* params, float* flags, float* sigmas,
                                float* h, float* k, float* l, float* two_theta, float* fit);

enum class RefineOutcome { refused, failed, refined };

// Back to the load-time state of the buffers and `refine_count`.
void reset_refinement_buffers();

// A number box as the library will get it: the whole text a number that a float can hold.
bool read_float_box(std::string_view text, double& value);

// Reads the entries into the buffers; refused = 1 when the request stops (a message was shown).
void prepare_refinement(const RefineEntries& entries, int32_t& refused);

// The whole request: checks, buffers, the call, the status, and on success `refined_ok`
// and `cell_refined`. Shows the messages itself; the caller refreshes the page on `refined`.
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
