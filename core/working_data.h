// The program's shared working data: one instance of each group, all held in one
// aggregate. Every routine of the core and the windows reads and writes these directly;
// whoever changes a value calls the refresh routines itself.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "list1.h"
#include "torvan_api.h"

namespace torvan {

// A text of fixed capacity (anode codes, the lattice letter): longer values are cut.
template <std::size_t N>
class ShortText {
public:
    ShortText() = default;
    ShortText(std::string_view s) { assign(s); }  // NOLINT: used like a plain string
    ShortText(const char* s) { assign(s); }        // NOLINT
    ShortText(const std::string& s) { assign(s); } // NOLINT
    const std::string& str() const { return s_; }
    operator const std::string&() const { return s_; }  // NOLINT
    bool empty() const { return s_.empty(); }
    std::size_t size() const { return s_.size(); }
    void clear() { s_.clear(); }
    bool operator==(const ShortText&) const = default;
    bool operator==(std::string_view o) const { return s_ == o; }

private:
    void assign(std::string_view s) { s_.assign(s.substr(0, std::min(s.size(), N))); }
    std::string s_;
};

constexpr int kMaxPeaks = 500;
constexpr int kMaxProfilePoints = 30000;
constexpr int kMaxCalcList = 1000;      // list size
constexpr int kMaxCalcFilled = 999;     // a generation fills at most this many
constexpr int kMaxSelected = 500;
constexpr int kDllTitleWords = torvan_api::kTitleWords;
constexpr int kRefineParams = torvan_api::kParams;
constexpr int kRefineReflections = torvan_api::kReflections;

// a, b, c in angstrom, alpha, beta, gamma in degrees (or the reciprocal cell:
// 1/angstrom and degrees).
struct TCell {
    double a = 0, b = 0, c = 0, alpha = 0, beta = 0, gamma = 0;
    bool operator==(const TCell&) const = default;
};

struct TWorkValues {
    std::string start_dir;       // no closing separator except for the root
    double angle_min = 0;        // current 2-theta range shown and paired in
    double angle_max = 0;
    double full_angle_min = 0;   // range of reflection generation, reset target of the plots
    double full_angle_max = 0;
    double work_lambda = 0;      // working wavelength, angstrom
    double angle_tolerance = 0;  // pairing tolerance, degrees 2-theta
    bool operator==(const TWorkValues&) const = default;
};

struct TCrystal {
    std::string cell_file_name;
    std::string work_title;
    std::string system_code;  // CUBI QUAD ORTH HEXA RHOM MONO TRIC, or empty
    std::string space_group;  // "No ext." means no reflection conditions
    ShortText<1> lattice_letter;
    TCell cell;
    TCell recip_cell;
    TCell cell_initial;
    std::array<std::array<double, 3>, 3> b_matrix{};  // [row-1][col-1]; |B.(h,k,l)|^2 = 1/d^2
    bool operator==(const TCrystal&) const = default;
};

struct TSelection {
    int32_t sel_count = 0;
    List1<int16_t, kMaxSelected> sel_h, sel_k, sel_l;
    List1<float, kMaxSelected> sel_obs_2theta;   // increasing
    List1<float, kMaxSelected> sel_calc_2theta;
    bool operator==(const TSelection&) const = default;
};

struct TCalcReflections {
    int16_t calc_count = 0;
    List1<int16_t, kMaxCalcList> calc_h, calc_k, calc_l;
    List1<float, kMaxCalcList> calc_d;       // decreasing
    List1<float, kMaxCalcList> calc_2theta;  // increasing
    bool operator==(const TCalcReflections&) const = default;
};

struct TProfile {
    std::string profile_file_name;
    int32_t profile_file_kind = 0;  // 1 .raw, 2 Rietveld .dat, 3 .cpi, 4 .rd: the open command's
    std::string profile_title;
    List1<float, kMaxProfilePoints> profile_angle;
    List1<float, kMaxProfilePoints> profile_intensity;  // 0..100 after a read
    int32_t profile_count = 0;
    double profile_lambda = 0;
    double profile_lambda1 = 0;
    double profile_lambda2 = 0;
    double profile_ratio = 0;
    ShortText<2> profile_anode;
    double profile_angle_min = 0;
    double profile_angle_max = 0;
    double profile_int_max = 0;
    double profile_int_min = 0;
    bool operator==(const TProfile&) const = default;
};

struct TPeakList {
    std::string peak_file_name;
    int32_t peak_file_kind = 0;  // 1 .dif, 2 XFIT .txt, 3 WINFIT .dat, 4 Philips .di
    std::string peak_title;
    List1<double, kMaxPeaks> peak_angle;
    List1<double, kMaxPeaks> peak_intensity;
    int32_t peak_count = 0;
    ShortText<2> peak_anode;
    double peak_lambda = 0;
    double peak_lambda1 = 0;
    double peak_lambda2 = 0;
    double peak_ratio = 0;
    double peak_angle_min = 0;
    double peak_angle_max = 0;
    double peak_int_max = 0;
    // Gives peak_intensity back in the units of its source: raw maximum / 100 for a file's
    // peaks scaled to 100, 1 for peaks never scaled (typed, measured, found by the search).
    double peak_int_scale = 1;
    // peak_list_print() of the list as its file gave it (angle_range.h): a new range reads
    // the file again only while the list still matches.
    uint64_t peak_file_print = 0;
    bool operator==(const TPeakList&) const = default;
};

// One pair after a refinement, angles in degrees of 2-theta.
struct RefinedPair {
    int32_t h = 0, k = 0, l = 0;
    double obs_less_zero = 0;  // observed angle less the zero term of the pair
    double calc = 0;           // calculated angle of the refined cell
    double diff = 0;
    bool operator==(const RefinedPair&) const = default;
};

// What a refinement that ended normally gives: the values and standard errors as the
// library returned them, and every pair with its new calculated angle.
struct RefinementResult {
    double zero = 0;  // the zero term: 2-theta zero in radians, or e/R
    double lambda = 0;
    TCell cell;
    double zero_sigma = 0, lambda_sigma = 0;
    TCell cell_sigma;
    int32_t refined_params = 0;
    int32_t zero_model = 1;  // the model `zero` was refined with (TRefineState::zero_model)
    std::vector<RefinedPair> pairs;
    bool operator==(const RefinementResult&) const = default;
};

struct TRefineState {
    double zero_shift = 0;
    int32_t zero_model = 0;  // 1 constant zero shift, 2 sample eccentricity e/R
    // The result of the latest Compute while it is that of the pairs as they are: the
    // "After refinement" list and Exchange take it. Kept and dropped by the refinement
    // driver alone (refinement_driver.h).
    std::optional<RefinementResult> result;
    // The report the latest library call wrote, as an absolute path; empty when that call
    // wrote none (or none was made): Edit/Print shows no report of an earlier call.
    std::string report_path;
    bool operator==(const TRefineState&) const = default;
};

struct TMarks {
    int32_t marked_peak = 0;
    int32_t marked_calc = 0;
    int32_t marked_sel = 0;
    bool operator==(const TMarks&) const = default;
};

// The decoded reflection conditions of the space group last read (see space_groups.h).
constexpr int kMaxStoredCondLines = 10;
constexpr int kMaxCondLines = 6;        // decoded lines
constexpr int kMaxCondWords = 5;        // condition words on one line
constexpr int kMaxCondLineChars = 40;

struct TSpaceGroupConditions {
    List1<std::string, kMaxStoredCondLines> cond_lines;
    int32_t cond_line_count = 0;
    List1<int32_t, kMaxCondLines> cond_word_count;
    List1<List1<int32_t, kMaxCondWords>, kMaxCondLines> cond_words;
    List1<int32_t, kMaxCondLines> cond_rule;
    bool operator==(const TSpaceGroupConditions&) const = default;
};

// The argument buffers of the library call, in its argument order.
struct TRefineArgs {
    List1<int16_t, kDllTitleWords> dll_title;  // word 1 the length, then one character per word
    List1<float, kRefineParams> dll_params;    // zero, lambda, a, b, c, alpha, beta, gamma
    List1<float, kRefineParams> dll_flags;
    List1<float, kRefineParams> dll_sigmas;
    List1<float, kRefineReflections> dll_h;
    List1<float, kRefineReflections> dll_k;
    List1<float, kRefineReflections> dll_l;
    List1<float, kRefineReflections> dll_2theta;
    float dll_fit = 0;
    int32_t refine_count = 0;  // flagged parameters of the last request past the entry checks
    bool operator==(const TRefineArgs&) const = default;
};

// The automatic peak search of the peak-measuring window.
struct TPeakSearch {
    // Second derivative of the smoothed profile, entry i for profile point i, scaled to a
    // largest magnitude of 100; valid for second_deriv_count points of the profile whose
    // fingerprint is second_deriv_source (a changed profile is prepared again).
    List1<float, kMaxProfilePoints> second_deriv;
    int32_t second_deriv_count = 0;
    uint64_t second_deriv_source = 0;
    double search_threshold = 0;  // least |second_deriv| at a peak's centre
    double search_min_width = 0;  // degrees 2-theta
    double search_max_width = 0;
    bool search_mode = false;     // the search panel is open
    int32_t satellite_state = 0;  // not 0 when Peak Kill may be used
    bool operator==(const TPeakSearch&) const = default;
};
// Every value the program keeps between two actions, in one place, so that a test can
// start from the program's start-up state and compare the whole state before and after.
struct TWorkingData {
    TWorkValues work_values;
    TCrystal crystal;
    TSelection selection;
    TCalcReflections calc_refl;
    TProfile profile;
    TPeakList peaks;
    TRefineState refine_state;
    TMarks marks;
    TSpaceGroupConditions sg_conditions;
    TRefineArgs refine_args;
    TPeakSearch peak_search_state;
    // Type of each peak, set by the peak-measuring window: 0 not classified,
    // 1 K-alpha or added by hand, 2 K-alpha1, 3 K-alpha2, 4 and 5 contamination lines.
    List1<int32_t, kMaxPeaks> peak_type;
    bool operator==(const TWorkingData&) const = default;
};

extern TWorkingData working_data;

// Each group under its own name, as every routine uses it.
inline TWorkValues& work_values = working_data.work_values;
inline TCrystal& crystal = working_data.crystal;
inline TSelection& selection = working_data.selection;
inline TCalcReflections& calc_refl = working_data.calc_refl;
inline TProfile& profile = working_data.profile;
inline TPeakList& peaks = working_data.peaks;
inline TRefineState& refine_state = working_data.refine_state;
inline TMarks& marks = working_data.marks;
inline TSpaceGroupConditions& sg_conditions = working_data.sg_conditions;
inline List1<int16_t, kDllTitleWords>& dll_title = working_data.refine_args.dll_title;
inline List1<float, kRefineParams>& dll_params = working_data.refine_args.dll_params;
inline List1<float, kRefineParams>& dll_flags = working_data.refine_args.dll_flags;
inline List1<float, kRefineParams>& dll_sigmas = working_data.refine_args.dll_sigmas;
inline List1<float, kRefineReflections>& dll_h = working_data.refine_args.dll_h;
inline List1<float, kRefineReflections>& dll_k = working_data.refine_args.dll_k;
inline List1<float, kRefineReflections>& dll_l = working_data.refine_args.dll_l;
inline List1<float, kRefineReflections>& dll_2theta = working_data.refine_args.dll_2theta;
inline float& dll_fit = working_data.refine_args.dll_fit;
inline int32_t& refine_count = working_data.refine_args.refine_count;
inline TPeakSearch& peak_search_state = working_data.peak_search_state;
inline List1<int32_t, kMaxPeaks>& peak_type = working_data.peak_type;

// The wavelengths of a radiation: mean K-alpha, K-alpha1, K-alpha2 (angstrom) and the
// intensity ratio I(K-alpha2)/I(K-alpha1); 0 where a value is not known.
struct Radiation {
    double lambda = 0, lambda1 = 0, lambda2 = 0, ratio = 0;
    bool operator==(const Radiation&) const = default;
};

// Mean K-alpha (lambda1 + ratio x lambda2) / (ratio + 1); a ratio that is not positive counts
// as 0 (the mean is K-alpha1's). May be infinite for huge wavelengths: callers check.
inline double mean_kalpha(double lambda1, double lambda2, double ratio) {
    if (!(ratio > 0)) ratio = 0;
    return (lambda1 + ratio * lambda2) / (ratio + 1);
}

struct TAnodeRow {
    std::string_view code;
    double kalpha1;
    double kalpha2;
    double kalpha_mean;
};

// Mo, Cu, Co, Fe, Cr in this order (rows 1..5).
inline constexpr std::array<TAnodeRow, 5> anode_table{{
    {"Mo", 0.7093, 0.71359, 0.7107},
    {"Cu", 1.54056, 1.54439, 1.5418},
    {"Co", 1.78897, 1.79285, 1.7902},
    {"Fe", 1.93604, 1.93998, 1.93735},
    {"Cr", 2.2897, 2.29361, 2.2909},
}};

// K-beta of the same anodes, same row order; their mean K-alpha is anode_table's.
inline constexpr std::array<double, 5> kbeta_table{0.63229, 1.39222, 1.62079, 1.75661, 2.08487};

// Row 1..5 of anode_table; RangeError outside.
const TAnodeRow& anode_row(int row);
// The row whose code equals `code`, or nullptr.
const TAnodeRow* find_anode_by_code(std::string_view code);
// The first row whose mean K-alpha lies strictly within `tolerance` of `lambda`, or nullptr.
const TAnodeRow* find_anode_by_mean(double lambda, double tolerance);

// The Philips files' anode byte (.di, .rd): Cu, Mo, Co, Fe, Cr, not the order of anode_table;
// empty for any other value.
std::string_view philips_anode(unsigned code);

// Back to the state the program starts in: every number 0, every text empty, every flag
// false, except what the start of the windows sets (the start directory is the current
// directory, zero model 1, tolerance 0.1, no entry highlighted).
void reset_working_data();

// The Erase menu's groups (All, Peak data, Profile, Cell parameters). None touches the
// cell, the crystal system, the space group or the contents of the lists.
void erase_all_data();
void erase_peak_data();
void erase_profile_data();
void erase_cell_data();

}  // namespace torvan
