/*
 * Tests the refinement result helpers that work on the shared selection and calc_refl tables. They
 * cover the deviation of observed-minus-calculated pairs, the text rows of the before and after
 * grids in 2-theta and theta modes, and the re-pairing of selected reflections with a new
 * calculated line list. They also cover the commands that exchange refined values, restore the
 * initial cell and read the wavelength box. The fixture's helpers append entries to those tables,
 * and each test then calls one function and checks the tables or the returned strings. Refusals
 * come back in the returned value, and hooks.errors is expected to stay empty.
 */
#include "refinement_results.h"

#include <cmath>

#include "core/test_support.h"

namespace torvan {
namespace {

class RefinementResultsTest : public test::CoreTest {
protected:
    // Pre-increments sel_count before writing, so the first pair lands at index 1 and the count
    // equals the last filled slot; the tables are read 1-based throughout these tests.
    static void add_pair(int h, int k, int l, float obs, float calc) {
        const long i = ++selection.sel_count;
        selection.sel_h[i] = static_cast<int16_t>(h);
        selection.sel_k[i] = static_cast<int16_t>(k);
        selection.sel_l[i] = static_cast<int16_t>(l);
        selection.sel_obs_2theta[i] = obs;
        selection.sel_calc_2theta[i] = calc;
    }
    // The same 1-based append as add_pair, for the calculated line list that the pairing functions
    // search.
    static void add_line(int h, int k, int l, float two_theta) {
        const long j = ++calc_refl.calc_count;
        calc_refl.calc_h[j] = static_cast<int16_t>(h);
        calc_refl.calc_k[j] = static_cast<int16_t>(k);
        calc_refl.calc_l[j] = static_cast<int16_t>(l);
        calc_refl.calc_2theta[j] = two_theta;
    }
};

TEST_F(RefinementResultsTest, DeviationIsTheRootOfTheSumOverTheFreePairs) {
    // By hand: 0.01^2 + 0.02^2 + 0.02^2 = 0.0009, sqrt = 0.03, over 3 - 1 pairs = 0.015.
    const std::vector<double> diffs{0.01, -0.02, 0.02};
    ASSERT_TRUE(pair_deviation(diffs, 1).has_value());
    // The divisor is the pair count minus the parameter count, so with 1 parameter 0.03 is divided
    // by 2.
    EXPECT_NEAR(*pair_deviation(diffs, 1), 0.015, 1e-15);
    // With no parameters all 3 pairs count: 0.03 / 3 = 0.01.
    EXPECT_NEAR(*pair_deviation(diffs, 0), 0.01, 1e-15);
    EXPECT_FALSE(pair_deviation(diffs, 3).has_value());  // as many pairs as parameters
    EXPECT_FALSE(pair_deviation(diffs, 4).has_value());
    // An empty list gives no value even with zero parameters, since 0 pairs is not more than 0
    // parameters.
    EXPECT_FALSE(pair_deviation({}, 0).has_value());
}

TEST_F(RefinementResultsTest, BeforeListRowsInBothModes) {
    // All angles here are exact binary fractions, so halving and subtracting stay exact in float
    // and double, and the differences can be compared with EXPECT_EQ.
    add_pair(1, 1, 1, 30.5f, 30.25f);
    add_pair(-1, 0, 10, 140.125f, 140.25f);
    struct Case {
        bool theta;
        std::array<std::string, 5> header, row1, row2;
    };
    // Theta mode halves both angles: 30.5 and 30.25 become 15.25 and 15.125, a difference of
    // 0.125; 140.125 becomes 70.0625, shown with three decimals as 70.062, while the difference
    // keeps four decimals as -0.0625.
    const Case cases[] = {
        {false,
         {"Nb.", "h   k   l", "2T Obs", "2T Calc", "Diff."},
         {" 1", "  1  1  1", "  30.500", "  30.250", "  0.2500"},
         {" 2", " -1  0 10", " 140.125", " 140.250", " -0.1250"}},
        {true,
         {"Nb.", "h   k   l", "T Obs", "T Calc", "Diff."},
         {" 1", "  1  1  1", "  15.250", "  15.125", "  0.1250"},
         {" 2", " -1  0 10", "  70.062", "  70.125", " -0.0625"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theta ? "theta" : "2-theta");
        EXPECT_EQ(start_grid_header(c.theta), c.header);
        EXPECT_EQ(start_grid_row(1, c.theta), c.row1);
        EXPECT_EQ(start_grid_row(2, c.theta), c.row2);
        const std::vector<double> d = start_differences(c.theta);
        ASSERT_EQ(d.size(), 2u);
        EXPECT_EQ(d[0], c.theta ? 0.125 : 0.25);
        EXPECT_EQ(d[1], c.theta ? -0.0625 : -0.125);
    }
    // The number field is at least two characters wide while the count is small; setting sel_count
    // to 123 widens it to three.
    EXPECT_EQ(start_grid_row(2, false)[0], " 2");
    selection.sel_count = 123;
    EXPECT_EQ(start_grid_row(123, false)[0], "123");  // the field widens
}

TEST_F(RefinementResultsTest, AfterListRowsInBothModes) {
    EXPECT_EQ(result_grid_header(false), (std::array<std::string, 5>{"No.", "h k l", "2TObs-shift", "2TCalc", "Dif."}));
    EXPECT_EQ(result_grid_header(true), (std::array<std::string, 5>{"No.", "h k l", "TObs-shift", "TCalc", "Dif."}));
    // The after grid takes its values from a RefinedPair rather than from the tables, and its
    // number is not padded.
    RefinedPair p;
    p.h = -1;
    p.k = 1;
    p.l = 10;
    p.obs_less_zero = 29.9;
    p.calc = 29.95;
    p.diff = -0.05;
    // Each index fills two columns with no separator, so -1, 1, 10 read as "-1 110"; the angles
    // take eight columns with three decimals and the difference eight columns with four.
    EXPECT_EQ(result_grid_row(7, p), (std::array<std::string, 5>{"7", "-1 110", "  29.900", "  29.950", " -0.0500"}));
    EXPECT_EQ(result_grid_row(123, p)[0], "123");
    p.diff = -0.00004;  // rounds to zero: no sign
    EXPECT_EQ(result_grid_row(7, p)[4], "  0.0000");
}

TEST_F(RefinementResultsTest, BeforeListShowsNoSignOnADifferenceThatRoundsToZero) {
    add_pair(1, 0, 0, 30.00002f, 30.00003f);
    // Guards that the two float literals stay distinct with obs below calc, so the difference is a
    // tiny negative number that must format as an unsigned zero in both modes.
    ASSERT_LT(selection.sel_obs_2theta[1], selection.sel_calc_2theta[1]);
    EXPECT_EQ(start_grid_row(1, false)[4], "  0.0000");
    EXPECT_EQ(start_grid_row(1, true)[4], "  0.0000");
}

TEST_F(RefinementResultsTest, NearestLineKeepsThePairsIndicesAndTheFirstOfEqualDistances) {
    add_line(1, 0, 0, 29.5f);
    add_line(1, 1, 0, 30.5f);
    add_line(1, 1, 1, 36.0f);
    // 30.0 lies 0.5 from both 29.5 and 30.5, exactly in float, so the tie goes to the earlier
    // line.
    add_pair(2, 0, 0, 30.0f, 10.0f);  // halfway: the first line wins
    add_pair(1, 1, 1, 30.4f, 36.0f);  // nearest is 1 1 0, but the pair stays 1 1 1
    add_pair(1, 1, 1, 99.0f, 10.0f);  // far from all: still the nearest
    // Each pair's calculated angle is replaced by the line nearest its observed angle; its indices
    // are not changed.
    pair_with_nearest_lines();
    EXPECT_EQ(selection.sel_calc_2theta[1], 29.5f);
    EXPECT_EQ(selection.sel_calc_2theta[2], 30.5f);
    EXPECT_EQ(selection.sel_calc_2theta[3], 36.0f);
    EXPECT_EQ(selection.sel_h[1], 2);
    EXPECT_EQ(selection.sel_k[2], 1);
    EXPECT_EQ(selection.sel_l[2], 1);
}

TEST_F(RefinementResultsTest, NearestLineWithoutLinesKeepsTheAngle) {
    // With no lines, the calculated angle stays as it was.
    add_pair(1, 0, 0, 21.0f, 21.5f);
    calc_refl.calc_count = 0;
    calc_refl.calc_2theta[1] = 5.0f;  // a stale entry past the count is not a line
    pair_with_nearest_lines();
    EXPECT_EQ(selection.sel_calc_2theta[1], 21.5f);
}

TEST_F(RefinementResultsTest, RepairingByIndicesTakesTheFirstMatchOrKeepsTheAngle) {
    add_line(1, 0, 0, 21.0f);
    add_line(1, 1, 0, 30.0f);
    add_line(1, 1, 0, 31.0f);
    add_line(-1, 1, 0, 32.0f);
    add_pair(1, 1, 0, 30.2f, 29.0f);
    add_pair(-1, 1, 0, 32.3f, 33.0f);  // signs count
    add_pair(3, 0, 0, 50.0f, 49.5f);   // not in the new list
    // Each pair takes the angle of the first line with the same h, k and l, so 1 1 0 gets 30.0 and
    // not 31.0; a pair without a match keeps 49.5.
    pair_by_indices();
    EXPECT_EQ(selection.sel_calc_2theta[1], 30.0f);
    EXPECT_EQ(selection.sel_calc_2theta[2], 32.0f);
    EXPECT_EQ(selection.sel_calc_2theta[3], 49.5f);
}

TEST_F(RefinementResultsTest, ExchangeTakesOnlyAValidResult) {
    crystal.cell = {4.1, 4.1, 4.1, 90, 90, 90};
    work_values.work_lambda = 1.5406;
    RefinementResult refined;
    refined.cell = {4.15692, 4.15692, 4.15692, 90, 90, 90};
    refined.zero = 0.001745f;
    refined.lambda = 1.54056f;

    // No pairs: nothing, not even a message.
    refine_state.result = refined;
    // The pair list is empty, so even a stored result gives the outcome nothing.
    const CommandResult<ExchangeOutcome> none = take_refined_values();
    EXPECT_EQ(none.done, ExchangeOutcome::nothing);
    EXPECT_FALSE(none.refusal);

    // Before a Compute, after a failure or a refusal: refused, nothing changed.
    add_pair(1, 0, 0, 21.0f, 21.0f);
    // A cleared result stands for no finished refinement; the refusal must leave the wavelength,
    // the crystal and the zero shift as they were.
    refine_state.result.reset();
    const TWorkValues work_before = work_values;
    const TCrystal crystal_before = crystal;
    const CommandResult<ExchangeOutcome> refused = take_refined_values();
    EXPECT_EQ(refused.done, ExchangeOutcome::refused);
    ASSERT_TRUE(refused.refusal);
    EXPECT_EQ(refused.refusal->message,
              "No refined values to exchange: press Compute and let the refinement end normally first.");
    EXPECT_TRUE(hooks.errors.empty());  // the command shows it
    EXPECT_EQ(work_values, work_before);
    EXPECT_EQ(crystal, crystal_before);
    EXPECT_EQ(refine_state.zero_shift, 0.0);

    refine_state.result = refined;
    const CommandResult<ExchangeOutcome> taken = take_refined_values();
    EXPECT_EQ(taken.done, ExchangeOutcome::exchanged);
    EXPECT_FALSE(taken.refusal);
    // The refined zero and wavelength are floats and are stored widened to double, so the expected
    // values are cast the same way.
    EXPECT_EQ(refine_state.zero_shift, static_cast<double>(0.001745f));
    EXPECT_EQ(work_values.work_lambda, static_cast<double>(1.54056f));
    // The refined cell is copied as a whole.
    EXPECT_EQ(crystal.cell, refined.cell);
}

TEST_F(RefinementResultsTest, RestoreNeedsASavedStartCell) {
    crystal.cell = {4.2, 4.2, 4.2, 90, 90, 90};
    refine_state.zero_shift = 0.002;
    // With no saved initial cell, the command refuses, and neither the typed cell nor the zero
    // shift changes.
    const std::optional<Refusal> refused = take_initial_cell();  // never saved: the typed cell stays
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message, "No initial cell to restore: press Calc. first.");
    EXPECT_TRUE(hooks.errors.empty());  // the command shows it
    EXPECT_EQ(crystal.cell.a, 4.2);
    EXPECT_EQ(refine_state.zero_shift, 0.002);

    crystal.cell_initial = {4.1, 4.1, 4.1, 90, 90, 90};
    // Once an initial cell is saved, the command returns no refusal, copies that cell into the
    // current one and resets the zero shift to 0.
    EXPECT_FALSE(take_initial_cell());
    EXPECT_EQ(crystal.cell, crystal.cell_initial);
    EXPECT_EQ(refine_state.zero_shift, 0.0);
}

TEST_F(RefinementResultsTest, WavelengthBoxChangesOnlyWithADifferentNumber) {
    struct Case {
        double work_lambda;
        const char* text;
        LambdaEntry expected;
        const char* why = "";  // after the box's message
    };
    // Exchange widens the float 1.5406012f to double, and that value is not equal to the double
    // 1.5406.
    const double refined = static_cast<double>(1.5406012f);  // as Exchange leaves it
    // A text that parses to the current value, or that equals what lambda_text writes for it,
    // counts as unchanged. So " 1.54060" is unchanged beside the widened float, while "1.5406",
    // the same number, is changed. Text that is not a plain number, or any value not above 0, is
    // bad even when it matches the current value.
    const Case cases[] = {
        {1.54056, "1.54056", LambdaEntry::unchanged},
        {1.54056, "  1.540560", LambdaEntry::unchanged},
        {1.54056, "1.5406", LambdaEntry::changed},
        {refined, " 1.54060", LambdaEntry::unchanged},  // the text the page wrote
        {refined, "1.5406", LambdaEntry::changed},
        {1.54056, "1,54056", LambdaEntry::bad},
        {1.54056, "", LambdaEntry::bad},
        {1.54056, "1e99", LambdaEntry::bad},  // no float holds it
        {1.54056, "0", LambdaEntry::bad, "\nThe wavelength must be greater than 0."},
        {1.54056, "-1.54", LambdaEntry::bad, "\nThe wavelength must be greater than 0."},
        {0, " 0.00000", LambdaEntry::bad, "\nThe wavelength must be greater than 0."},  // also when unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        hooks.errors.clear();
        work_values.work_lambda = c.work_lambda;
        // Receives the parsed value; it is checked only when the outcome is changed.
        double lambda = 0;
        const CommandResult<LambdaEntry> entry = read_lambda_entry(c.text, lambda);
        EXPECT_EQ(entry.done, c.expected);
        EXPECT_EQ(entry.refusal ? entry.refusal->message : "",
                  c.expected == LambdaEntry::bad ? std::string("Error on Lambda!") + c.why : "");
        EXPECT_TRUE(hooks.errors.empty());  // the page shows it
        if (c.expected == LambdaEntry::changed) {
            EXPECT_EQ(lambda, 1.5406);
        }
    }
    // Eight columns with five decimals round 1.5406012 to " 1.54060".
    EXPECT_EQ(lambda_text(refined), " 1.54060");
}

}  // namespace
}  // namespace torvan
