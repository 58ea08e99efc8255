/*
 * Runs run_refinement with fake_calcul in place of the refinement library. The fake copies every
 * buffer it is handed into cap, then writes back only what fake_status, fake_result, fake_sigmas,
 * fake_first_angle and fake_report tell it to. SetUp resets those globals and sets a cubic 4.1
 * cell, a wavelength and a zero entry with only a to refine. add_pair appends observed reflections
 * to selection, and run keeps the whole RefinementRun so that refusal can read its message. The
 * cases cover refusals made before any call, the buffer layout the library gets, how its status
 * and returned values are judged, the report left on disk, and refined_pairs, shown_pairs and
 * final_deviation on set values.
 */
#include "refinement_driver.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/test_support.h"
#include "torvan_api.h"

namespace torvan {
namespace {

// What the library saw, copied at the call.
struct Captured {
    int calls = 0;
    std::vector<int16_t> title;
    int16_t system = 0;
    // params and flags hold the first eight values handed over. h, k, l and two_theta hold the
    // first 500.
    std::vector<float> params, flags, h, k, l, two_theta;
};
Captured cap;
// Any status other than kSuccessStatus makes the fake report a failure.
std::string fake_status = torvan_api::kSuccessStatus;
std::vector<float> fake_result;  // params written back on success
std::vector<float> fake_sigmas;  // sigmas written back on success
float fake_first_angle = 0;      // the first calculated angle written back on success, when not 0
bool fake_report = false;        // writes a report as the library does: a new file takes the name

// The title buffer is length-prefixed: code 0 holds the length and codes 1 onwards hold one
// character each. "OK" becomes {2, 'O', 'K'}.
void put_status(int16_t* title, const std::string& s) {
    title[0] = static_cast<int16_t>(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) title[i + 1] = static_cast<int16_t>(s[i]);
}

void fake_calcul(int16_t* title, int16_t* system, float* params, float* flags, float* sigmas, float* h, float* k,
                 float* l, float* two_theta, float*) {
    // Every buffer is copied before anything is written back, so cap holds what the driver sent,
    // not what the fake returned.
    ++cap.calls;
    cap.title.assign(title, title + 100);
    cap.system = *system;
    cap.params.assign(params, params + 8);
    cap.flags.assign(flags, flags + 8);
    cap.h.assign(h, h + 500);
    cap.k.assign(k, k + 500);
    cap.l.assign(l, l + 500);
    cap.two_theta.assign(two_theta, two_theta + 500);
    // Results, sigmas and the first angle are written back only on success. A failed call leaves
    // the driver's buffers as they were sent.
    if (fake_status == torvan_api::kSuccessStatus && !fake_result.empty())
        for (int i = 0; i < 8; ++i) params[i] = fake_result[static_cast<std::size_t>(i)];
    if (fake_status == torvan_api::kSuccessStatus && !fake_sigmas.empty())
        for (int i = 0; i < 8; ++i) sigmas[i] = fake_sigmas[static_cast<std::size_t>(i)];
    if (fake_status == torvan_api::kSuccessStatus && fake_first_angle != 0) two_theta[0] = fake_first_angle;
    // The status goes into the same buffer that carried the title.
    put_status(title, fake_status);
    if (fake_report) {
        // The report is written under another name and then renamed, so the named report appears
        // whole and replaces any report an earlier call left.
        std::ofstream(".report") << "report";
        std::filesystem::rename(".report", torvan_api::kReportName);
    }
}

class RefinementDriverTest : public test::CoreTest {
protected:
    void SetUp() override {
        test::CoreTest::SetUp();
        cap = {};
        fake_status = torvan_api::kSuccessStatus;
        fake_result.clear();
        fake_sigmas.clear();
        fake_first_angle = 0;
        fake_report = false;
        crystal.system_code = "CUBI";
        crystal.cell = {4.1, 4.1, 4.1, 90, 90, 90};
        refine_state.zero_model = 1;
        entries.lambda_text = "1.54056";
        entries.zero_text = "0.000000";
        entries.refine_cell = {true, false, false, false, false, false};
    }
    // The selection arrays are 1-based: sel_count is raised first, and the pair goes at the new
    // count.
    void add_pair(int h, int k, int l, float two_theta) {
        long i = ++selection.sel_count;
        selection.sel_h[i] = static_cast<int16_t>(h);
        selection.sel_k[i] = static_cast<int16_t>(k);
        selection.sel_l[i] = static_cast<int16_t>(l);
        selection.sel_obs_2theta[i] = two_theta;
    }
    RefineOutcome run() {
        last = run_refinement(entries, fake_calcul);
        return last.outcome;
    }
    // The error box's text of the last run; the driver itself shows nothing.
    std::string refusal() const { return last.refusal ? last.refusal->message : std::string("(none)"); }
    RefineEntries entries;
    RefinementRun last;
};

struct RefusalCase {
    const char* what;
    int pairs;
    const char* system;
    const char* lambda;
    const char* zero;
    int flags;        // cell boxes checked, from a on
    bool zero_flag;
    bool lambda_flag;
    int zero_model;
    const char* message;
};

TEST_F(RefinementDriverTest, RefusesBeforeCallingTheLibrary) {
    const std::string too_low = "Nb of selected reflections too low";
    const std::string no_wavelength = "Error on Lambda!\nThe wavelength must be greater than 0.";
    // Each case breaks one entry and expects that entry's message. There must be more pairs than
    // parameters to refine, so one pair for one flag and three pairs for three flags are too few.
    // Eight flags pass the limit of seven. Leading blanks in lambda are accepted, but a trailing
    // blank is refused, and so is 1e60, which no float holds.
    const RefusalCase cases[] = {
        {"no pairs", 0, "CUBI", "1.54056", "0", 1, false, false, 1, "No selected reflections!"},
        {"no system", 3, "", "1.54056", "0", 1, false, false, 1, "No system!"},
        {"empty lambda", 3, "CUBI", "", "0", 1, false, false, 1, "Error on Lambda!"},
        {"letters", 3, "CUBI", "abc", "0", 1, false, false, 1, "Error on Lambda!"},
        {"trailing blank", 3, "CUBI", "1.5 ", "0", 1, false, false, 1, "Error on Lambda!"},
        {"beyond a float", 3, "CUBI", "1e60", "0", 1, false, false, 1, "Error on Lambda!"},
        {"lambda 0", 3, "CUBI", "0", "0", 1, false, false, 1, no_wavelength.c_str()},
        {"negative lambda", 3, "CUBI", "-1.54", "0", 1, false, false, 1, no_wavelength.c_str()},
        {"empty zero", 3, "CUBI", "1.54056", "", 1, false, false, 1, "Error on Angular Shift!"},
        {"one flag, one pair", 1, "CUBI", "1.54056", "0", 1, false, false, 1, too_low.c_str()},
        {"three flags, three pairs", 3, "ORTH", "1.54056", "0", 3, false, false, 1, too_low.c_str()},
        {"eight flags", 20, "TRIC", "1.54056", "0", 6, true, true, 1,
         "Too many parameters to refine: at most 7 can be refined at once."},
        {"fixed non-zero e/R", 5, "CUBI", "1.54056", "0.002", 1, false, false, 2,
         "With the sample eccentricity model, e/R can only be refined or be 0: check \"To refine\" for it, "
         "or set its start value to 0."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset_working_data();
        hooks.errors.clear();
        cap = {};
        crystal.system_code = c.system;
        crystal.cell = {4.1, 4.1, 4.1, 90, 90, 90};
        refine_state.zero_model = c.zero_model;
        for (int i = 1; i <= c.pairs; ++i) add_pair(1, 0, 0, 20.0f + i);
        entries.lambda_text = c.lambda;
        entries.zero_text = c.zero;
        for (int i = 0; i < 6; ++i) entries.refine_cell[static_cast<std::size_t>(i)] = i < c.flags;
        entries.refine_zero = c.zero_flag;
        entries.refine_lambda = c.lambda_flag;
        // The result is set to an empty but present value, so that its removal can be seen.
        refine_state.result = RefinementResult{};  // an earlier result goes
        work_values.work_lambda = 1.5418;
        EXPECT_EQ(run(), RefineOutcome::refused);
        EXPECT_EQ(cap.calls, 0);
        EXPECT_EQ(refusal(), c.message);
        EXPECT_TRUE(hooks.errors.empty());
        EXPECT_FALSE(last.result);
        EXPECT_FALSE(refine_state.result);
        if (std::string_view(c.message).starts_with("Error on Lambda!")) {
            EXPECT_EQ(work_values.work_lambda, 1.5418);  // a refused wavelength is not taken
        }
    }
}

TEST_F(RefinementDriverTest, WavelengthIsKeptEvenWhenTheZeroIsRefused) {
    add_pair(1, 0, 0, 22.0f);
    add_pair(1, 1, 0, 31.0f);
    // The wavelength, with its leading blanks, is valid and is kept, even though the zero "x"
    // refuses the run.
    entries.lambda_text = "  1.78897";
    entries.zero_text = "x";
    EXPECT_EQ(run(), RefineOutcome::refused);
    EXPECT_DOUBLE_EQ(work_values.work_lambda, 1.78897);
    // dll_params is 1-based in the order zero, lambda, a, so index 3 is a.
    EXPECT_EQ(dll_params[3], 4.1f);  // the cell went in before the check
}

TEST_F(RefinementDriverTest, TwoPairsSufficeForOneParameter) {
    add_pair(1, 0, 0, 22.0f);
    add_pair(1, 1, 0, 31.0f);
    EXPECT_EQ(run(), RefineOutcome::refined);
    EXPECT_EQ(cap.calls, 1);
    // refine_count counts the parameters to refine, here a alone.
    EXPECT_EQ(refine_count, 1);
}

TEST_F(RefinementDriverTest, SevenParametersGoToTheLibrary) {
    crystal.system_code = "TRIC";
    crystal.cell = {5.1, 6.2, 7.3, 91, 92, 93};
    // Eight pairs for seven parameters: the six cell values and the zero.
    for (int i = 1; i <= 8; ++i) add_pair(i, 1, 0, 10.0f + 4 * i);
    entries.refine_cell = {true, true, true, true, true, true};
    entries.refine_zero = true;
    EXPECT_EQ(run(), RefineOutcome::refined);
    EXPECT_EQ(cap.calls, 1);
    EXPECT_EQ(refine_count, 7);
    // The system goes as its code's first letter.
    EXPECT_EQ(cap.system, 'T');
}

TEST_F(RefinementDriverTest, FillsTheBuffersInTheLibrarysOrder) {
    crystal.system_code = "QUAD";
    crystal.cell = {4.5, 4.5, 7.25, 90, 90, 90};
    // The pairs sit at 25, 30, 35 and 40 degrees.
    for (int i = 1; i <= 4; ++i) add_pair(i, 0, 1, 20.0f + 5 * i);
    entries.lambda_text = "1.54056";
    entries.zero_text = "-0.05";
    entries.refine_cell = {true, false, true, false, false, false};
    entries.refine_zero = true;
    entries.refine_lambda = false;
    ASSERT_EQ(run(), RefineOutcome::refined);
    EXPECT_EQ(cap.system, 'Q');
    // zero, lambda, a, b, c, alpha, beta, gamma
    EXPECT_EQ(cap.flags, (std::vector<float>{1, 0, 1, 0, 1, 0, 0, 0}));
    EXPECT_EQ(cap.params, (std::vector<float>{-0.05f, 1.54056f, 4.5f, 4.5f, 7.25f, 90, 90, 90}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cap.h[static_cast<std::size_t>(i)], i + 1);
        EXPECT_EQ(cap.l[static_cast<std::size_t>(i)], 1);
        EXPECT_EQ(cap.two_theta[static_cast<std::size_t>(i)], 25.0f + 5 * i);
    }
    // The first 2-theta after the last pair is 0.
    EXPECT_EQ(cap.two_theta[4], 0.0f);  // ends the list
    // An empty title goes as "No Title".
    EXPECT_EQ(cap.title[0], 8);
    EXPECT_EQ(std::string(cap.title.begin() + 1, cap.title.begin() + 9), "No Title");
    // Three parameters are refined: the zero, a and c.
    EXPECT_EQ(refine_count, 3);
}

TEST_F(RefinementDriverTest, AShorterSelectionLeavesNoOldPairsBehind) {
    for (int i = 1; i <= 6; ++i) add_pair(1, 1, i, 20.0f + i);
    ASSERT_EQ(run(), RefineOutcome::refined);
    // The second run has two pairs, and every slot past the second must be cleared, not left over
    // from the six-pair run.
    selection.sel_count = 2;
    ASSERT_EQ(run(), RefineOutcome::refined);
    EXPECT_EQ(cap.two_theta[1], 22.0f);
    EXPECT_EQ(cap.two_theta[2], 0.0f);
    EXPECT_EQ(cap.h[2], 0.0f);
}

TEST_F(RefinementDriverTest, EccentricityModelSendsMinusOneOnlyWithTheZeroBoxChecked) {
    for (int i = 1; i <= 4; ++i) add_pair(1, 1, i, 20.0f + 7 * i);
    // With the eccentricity model the zero flag goes as -1. It goes as 0 only when unchecked with
    // a start value of 0, because a fixed non-zero e/R is refused.
    refine_state.zero_model = 2;
    entries.refine_zero = true;
    entries.zero_text = "0.003";
    ASSERT_EQ(run(), RefineOutcome::refined);
    EXPECT_EQ(cap.flags[0], -1.0f);
    EXPECT_EQ(cap.params[0], 0.003f);

    entries.refine_zero = false;
    entries.zero_text = "0";
    ASSERT_EQ(run(), RefineOutcome::refined);
    EXPECT_EQ(cap.flags[0], 0.0f);
}

// While theta is shown a constant zero shift is typed in degrees of theta; the library takes
// degrees of 2-theta. An e/R has no angle unit.
TEST_F(RefinementDriverTest, AZeroShiftTypedInThetaGoesAsTwoTheta) {
    for (int i = 1; i <= 4; ++i) add_pair(1, 1, i, 20.0f + 7 * i);
    entries.refine_zero = true;
    struct Case { int model; bool theta; const char* text; float sent; };
    // Under model 1 a zero typed in theta is doubled, so 0.05 goes as 0.1. Under model 2 it is
    // sent unchanged.
    const Case cases[] = {{1, true, "0.05", 0.1f}, {1, false, "0.05", 0.05f}, {1, true, "-0.0125", -0.025f},
                          {2, true, "0.003", 0.003f}};
    for (const Case& c : cases) {
        refine_state.zero_model = c.model;
        entries.zero_text = c.text;
        entries.zero_in_theta = c.theta;
        ASSERT_EQ(run(), RefineOutcome::refined) << c.text;
        EXPECT_EQ(cap.params[0], c.sent) << c.text;
    }
    // Half the largest float in theta is the largest 2-theta; past it there is none.
    refine_state.zero_model = 1;
    // Doubled, 2e38 passes the largest float, about 3.4e38, so it is refused. Typed in 2-theta it
    // is a float and is accepted.
    entries.zero_text = "2e38";
    EXPECT_EQ(run(), RefineOutcome::refused);
    EXPECT_EQ(refusal(), "Error on Angular Shift!");
    entries.zero_in_theta = false;
    EXPECT_EQ(run(), RefineOutcome::refined);
}

TEST_F(RefinementDriverTest, CubicStartValueIsTheMeanOverThePairs) {
    // With 1.54056 and 114.5914: 100 of a = 4.0 (d 4.0) lies at 22.2056, 110 of a = 4.2
    // (d 2.96985) at 30.0649; the start a is the mean of the two, 4.1.
    add_pair(1, 0, 0, 22.2056f);
    add_pair(1, 1, 0, 30.0649f);
    // Setting a to 3.0 shows that the start value comes from the pairs, not from the cell page.
    crystal.cell.a = 3.0;
    ASSERT_EQ(run(), RefineOutcome::refined);
    EXPECT_NEAR(cap.params[2], 4.1, 2e-5);
    EXPECT_EQ(crystal.cell.a, 3.0);  // the cell page keeps its own a
}

TEST_F(RefinementDriverTest, CubicPairAtZeroDegreesIsAnArithmeticError) {
    // A pair at 2-theta 0 gives no d spacing to average. The run throws ArithmeticError before the
    // library is called.
    add_pair(1, 0, 0, 0.0f);
    add_pair(1, 1, 0, 30.0f);
    EXPECT_THROW(run(), ArithmeticError);
    EXPECT_EQ(cap.calls, 0);
}

TEST_F(RefinementDriverTest, LongTitleIsCutToTheBuffer) {
    // The buffer holds 100 codes: the length and 99 characters. Character index 98 ('x') is
    // therefore the last one kept, at code 99.
    crystal.work_title = std::string(150, 'T');
    crystal.work_title[98] = 'x';
    add_pair(1, 0, 0, 22.0f);
    add_pair(1, 1, 0, 31.0f);
    ASSERT_EQ(run(), RefineOutcome::refined);
    EXPECT_EQ(cap.title[0], 99);
    EXPECT_EQ(cap.title[99], 'x');
}

TEST_F(RefinementDriverTest, ALongTitleIsCutAtAWholeCharacter) {
    // Cutting stops before the two-byte character rather than splitting it, so 98 characters go
    // and code 99 is left 0.
    crystal.work_title = std::string(98, 'T') + "\xCE\x94";  // a Delta would span codes 99 and 100
    add_pair(1, 0, 0, 22.0f);
    add_pair(1, 1, 0, 31.0f);
    ASSERT_EQ(run(), RefineOutcome::refined);
    EXPECT_EQ(cap.title[0], 98);
    EXPECT_EQ(cap.title[98], 'T');
    EXPECT_EQ(cap.title[99], 0);
}

TEST_F(RefinementDriverTest, AnyOtherStatusIsADllError) {
    add_pair(1, 0, 0, 22.0f);
    add_pair(1, 1, 0, 31.0f);
    refine_state.result = RefinementResult{};
    refine_state.result->cell = {4.2, 4.2, 4.2, 90, 90, 90};
    // Any status other than success fails the run with "DLL error". refinement_status still gives
    // the library's own text.
    fake_status = "erreur dans matinv CHOLESKI";
    EXPECT_EQ(run(), RefineOutcome::failed);
    EXPECT_EQ(refusal(), "DLL error");
    EXPECT_TRUE(hooks.errors.empty());
    // No result: the earlier one was of a request the user has changed since.
    EXPECT_FALSE(last.result);
    EXPECT_FALSE(refine_state.result);
    EXPECT_EQ(refinement_status(), "erreur dans matinv CHOLESKI");
}

// Only a report the call wrote is kept as the latest; a call that wrote none says so, and a
// report an earlier call left never stands for it.
TEST_F(RefinementDriverTest, TheReportIsKeptOnlyWhenTheCallWroteIt) {
    // The working folder moves to a temporary one, and Back restores it on leaving the scope, even
    // when an ASSERT ends the test early.
    test::TempDir dir;
    const auto old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    struct Back {
        std::filesystem::path to;
        ~Back() { std::filesystem::current_path(to); }
    } back{old_cwd};
    const std::string report = (std::filesystem::current_path() / "torvan.out").string();
    add_pair(1, 0, 0, 22.0f);
    add_pair(1, 1, 0, 31.0f);

    fake_report = true;
    ASSERT_EQ(run(), RefineOutcome::refined);
    EXPECT_FALSE(last.report_error);
    EXPECT_EQ(refine_state.report_path, report);

    fake_report = false;  // the report of the first call stays on disk
    ASSERT_EQ(run(), RefineOutcome::refined);
    // The file from the first call is still on disk, but this call did not write it, so it is
    // reported as not written and no path is kept.
    EXPECT_EQ(last.report_error, "Cannot write " + report);
    EXPECT_TRUE(last.result);  // the result stands without its report
    EXPECT_EQ(refine_state.report_path, "");

    fake_report = true;
    fake_status = "erreur dans matinv CHOLESKI";  // a failed call writes its report too
    ASSERT_EQ(run(), RefineOutcome::failed);
    EXPECT_FALSE(last.report_error);
    EXPECT_EQ(refine_state.report_path, report);

    selection.sel_count = 0;  // a refusal calls nothing and changes nothing
    ASSERT_EQ(run(), RefineOutcome::refused);
    EXPECT_FALSE(last.report_error);
    EXPECT_EQ(refine_state.report_path, report);
}

// A library that says it succeeded but hands back a value no number holds: nothing of it is
// kept or shown.
TEST_F(RefinementDriverTest, ANonFiniteReturnedValueIsADllError) {
    // Each case makes exactly one returned value NaN or infinite: a refined value, a standard
    // error, the zero term's error, or the first calculated angle.
    const float nan = std::nanf("");
    const float inf = HUGE_VALF;
    const std::vector<float> cell = {0.001f, 1.54056f, 4.15f, 4.15f, 4.15f, 90, 90, 90};
    const std::vector<float> errors = {0.0001f, 0, 0.001f, 0.001f, 0.001f, 0, 0, 0};
    const struct {
        const char* what;
        std::vector<float> params, sigmas;
        float first_angle;
    } cases[] = {
        {"a refined value", {0.001f, 1.54056f, nan, 4.15f, 4.15f, 90, 90, 90}, errors, 0},
        {"a standard error", cell, {0.0001f, 0, inf, 0.001f, 0.001f, 0, 0, 0}, 0},
        {"the zero term's error", cell, {nan, 0, 0.001f, 0.001f, 0.001f, 0, 0, 0}, 0},
        {"a calculated angle", cell, errors, nan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The selection is cleared so that each case runs on the same two pairs.
        selection.sel_count = 0;
        add_pair(1, 0, 0, 22.0f);
        add_pair(1, 1, 0, 31.0f);
        fake_result = c.params;
        fake_sigmas = c.sigmas;
        fake_first_angle = c.first_angle;
        refine_state.result = RefinementResult{};
        EXPECT_EQ(run(), RefineOutcome::failed);
        EXPECT_EQ(refusal(), "DLL error");
        EXPECT_FALSE(last.result);
        EXPECT_FALSE(refine_state.result);
    }
}

TEST_F(RefinementDriverTest, NoFlagStillCallsTheLibrary) {
    // With no flag checked, one pair is still more than zero parameters, so the library is called.
    add_pair(1, 0, 0, 22.0f);
    entries.refine_cell = {};
    fake_status = "erreur dans matinv CHOLESKI";
    EXPECT_EQ(run(), RefineOutcome::failed);
    EXPECT_EQ(cap.calls, 1);
    EXPECT_EQ(refine_count, 0);
}

TEST_F(RefinementDriverTest, SuccessStoresTheRefinedCell) {
    add_pair(1, 0, 0, 22.0f);
    add_pair(1, 1, 0, 31.0f);
    fake_result = {0.001f, 1.54056f, 4.15f, 4.15f, 4.15f, 90, 90, 90};
    ASSERT_EQ(run(), RefineOutcome::refined);
    EXPECT_FALSE(last.refusal);
    ASSERT_TRUE(refine_state.result);
    EXPECT_EQ(last.result, refine_state.result);
    // The result takes the returned floats widened to double.
    EXPECT_EQ(refine_state.result->cell.a, static_cast<double>(4.15f));
    EXPECT_EQ(refine_state.result->cell.gamma, 90.0);
    EXPECT_EQ(refine_state.result->zero, static_cast<double>(0.001f));
    EXPECT_EQ(refine_state.result->lambda, static_cast<double>(1.54056f));
    EXPECT_TRUE(hooks.errors.empty());
    // The busy indicator is entered once and left again.
    EXPECT_EQ(hooks.busy_max, 1);
    EXPECT_EQ(hooks.busy_depth, 0);
}

TEST_F(RefinementDriverTest, RefinedPairsTakeTheZeroTermOff) {
    add_pair(1, 1, 1, 30.0f);
    add_pair(2, 0, 0, 40.0f);
    refine_count = 1;
    // dll_params and dll_2theta are 1-based. dll_2theta holds calculated theta, which is doubled
    // for the 2-theta rows: 14.95 gives 29.9.
    dll_params[1] = 0.001f;     // 2-theta zero in radians
    dll_2theta[1] = 14.95f;     // calculated theta
    dll_2theta[2] = 19.96f;
    refine_state.zero_model = 1;
    // The zero term: 0.001 rad x 57.2957 = 0.0572957 degrees of 2-theta.
    auto rows = refined_pairs();
    ASSERT_EQ(rows.size(), 2u);
    // 30 - 0.0572957 = 29.9427043.
    EXPECT_NEAR(rows[0].obs_less_zero, 29.9427043, 1e-6);
    EXPECT_NEAR(rows[0].calc, 29.9, 1e-6);
    EXPECT_NEAR(rows[1].diff, 40 - 0.0572957 - 39.92, 5e-6);
    RefinementResult result;
    result.pairs = rows;
    // Passing true halves every column: 39.9427043 / 2 = 19.9713521, and the calculated value is
    // 19.96.
    auto half = shown_pairs(result, true);
    EXPECT_NEAR(half[1].obs_less_zero, 19.9713521, 1e-6);
    EXPECT_NEAR(half[1].calc, 19.96, 1e-6);
    EXPECT_EQ(half[1].diff, half[1].obs_less_zero - half[1].calc);

    // With e/R the zero of a pair is 0.0572957 x cos(theta): at 2-theta 40 degrees
    // 0.0538403, at 30 degrees 0.0553434.
    refine_state.zero_model = 2;
    rows = refined_pairs();
    EXPECT_NEAR(rows[1].obs_less_zero, 39.9461597, 1e-6);

    // sqrt(0.0446568^2 + 0.0261615^2) / (2 pairs - 1 parameter)
    const std::optional<double> dev = final_deviation(rows, refine_count);
    ASSERT_TRUE(dev);
    EXPECT_NEAR(*dev, 0.0517559, 2e-6);
    refine_count = 2;
    // Two pairs and two parameters leave no degree of freedom, so there is no deviation.
    EXPECT_FALSE(final_deviation(rows, refine_count));
}

}  // namespace
}  // namespace torvan
