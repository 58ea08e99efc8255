/*
 * Tests how measured peaks are paired with calculated reflections: automatic selection within a
 * typed angular tolerance, sorting of the pairs, the tolerance box, picks and unpicks by clicking
 * the diagram, and retyping a pair's indices. The helpers write the shared 1-based tables peaks,
 * calc_refl and selection directly, and read selection back as a vector of Pair, so each case
 * compares whole pair lists in order. Refusals show up in hooks.errors, which each test expects to
 * hold exactly the messages named, or none.
 */
#include "pairing.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/test_support.h"

namespace torvan {
namespace {

// Angles are binary-exact (multiples of 1/8) so float copies compare exactly.
struct Calc {
    int h, k, l;
    float two_theta;
};
// One selection entry as the tests compare it: the indices plus the measured and calculated
// angles, with the defaulted == comparing the floats exactly.
struct Pair {
    int h, k, l;
    float obs, calc;
    bool operator==(const Pair&) const = default;
};

// Only peak_angle is filled, from index 1, because the tables are 1-based.
void set_peaks(const std::vector<double>& angles) {
    peaks.peak_count = static_cast<int32_t>(angles.size());
    for (std::size_t i = 0; i < angles.size(); ++i) peaks.peak_angle[static_cast<long>(i) + 1] = angles[i];
}

void set_calc(const std::vector<Calc>& list) {
    // calc_count and the index arrays are 16-bit, so the lists given here must stay well inside
    // that range.
    calc_refl.calc_count = static_cast<int16_t>(list.size());
    for (std::size_t n = 0; n < list.size(); ++n) {
        const long j = static_cast<long>(n) + 1;
        calc_refl.calc_h[j] = static_cast<int16_t>(list[n].h);
        calc_refl.calc_k[j] = static_cast<int16_t>(list[n].k);
        calc_refl.calc_l[j] = static_cast<int16_t>(list[n].l);
        calc_refl.calc_2theta[j] = list[n].two_theta;
    }
}

void set_pairs(const std::vector<Pair>& list) {
    selection.sel_count = static_cast<int32_t>(list.size());
    for (std::size_t n = 0; n < list.size(); ++n) {
        const long p = static_cast<long>(n) + 1;
        selection.sel_h[p] = static_cast<int16_t>(list[n].h);
        selection.sel_k[p] = static_cast<int16_t>(list[n].k);
        selection.sel_l[p] = static_cast<int16_t>(list[n].l);
        selection.sel_obs_2theta[p] = list[n].obs;
        selection.sel_calc_2theta[p] = list[n].calc;
    }
}

// Reads back the first sel_count entries in table order, so a comparison also checks the order of
// the pairs.
std::vector<Pair> pairs() {
    std::vector<Pair> out;
    for (long p = 1; p <= selection.sel_count; ++p)
        out.push_back({selection.sel_h[p], selection.sel_k[p], selection.sel_l[p], selection.sel_obs_2theta[p],
                       selection.sel_calc_2theta[p]});
    return out;
}

using PairingTest = test::CoreTest;

// ---- automatic pairing ----

struct AutoCase {
    const char* name;
    std::vector<double> peaks;
    std::vector<Calc> calc;
    bool theta;
    std::vector<Pair> expected;
    // The 1-based peak that auto_select should leave marked, or -1 where the mark must stay as the
    // test set it.
    int marked_peak;
};

TEST_F(PairingTest, AutoSelectTable) {
    // With tolerance 0.125 and range 10 to 50: 20.125 is 0.125 from 20.0 and pairs, while 30.25 is
    // 0.25 from 30.0 and does not. In theta mode the tolerance becomes 0.25, so 20.25 pairs and
    // 30.375 still does not.
    const std::vector<AutoCase> cases = {
        {"a distance equal to the tolerance pairs, one beyond does not",
         {20.125, 30.25}, {{1, 0, 0, 20.0f}, {1, 1, 0, 30.0f}}, false,
         {{1, 0, 0, 20.125f, 20.0f}}, 1},
        {"a tie goes to the lower index",
         {30.125}, {{1, 1, 0, 30.0f}, {1, 1, 1, 30.25f}}, false,
         {{1, 1, 0, 30.125f, 30.0f}}, 1},
        {"both range ends are in, beyond them is out even within the tolerance",
         {9.875, 10.0, 50.0, 50.125}, {{1, 0, 0, 9.875f}, {1, 1, 0, 10.0f}, {2, 0, 0, 50.0f}, {2, 1, 0, 50.125f}},
         false, {{1, 1, 0, 10.0f, 10.0f}, {2, 0, 0, 50.0f, 50.0f}}, 3},
        {"theta mode doubles the tolerance",
         {20.25, 30.375}, {{1, 0, 0, 20.0f}, {1, 1, 0, 30.0f}}, true,
         {{1, 0, 0, 20.25f, 20.0f}}, 1},
        {"two peaks may share one reflection",
         {39.875, 40.125}, {{2, 2, 0, 40.0f}}, false,
         {{2, 2, 0, 39.875f, 40.0f}, {2, 2, 0, 40.125f, 40.0f}}, 2},
        {"pairs end sorted; the mark stays on the last peak paired in list order",
         {30.0, 20.0, 45.0}, {{1, 0, 0, 20.0f}, {1, 1, 0, 30.0f}}, false,
         {{1, 0, 0, 20.0f, 20.0f}, {1, 1, 0, 30.0f, 30.0f}}, 2},
        {"no calculated reflections: no pair", {20.0}, {}, false, {}, -1},
    };
    for (const AutoCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from cleared working data and then sets the range and lists it needs,
        // so no case sees another case's pairs or marks.
        reset_working_data();
        marks.marked_peak = -1;
        work_values.angle_min = 10.0;
        work_values.angle_max = 50.0;
        set_peaks(c.peaks);
        set_calc(c.calc);
        set_pairs({{9, 9, 9, 25.0f, 25.0f}});  // an earlier pair, dropped by every run
        ASSERT_TRUE(auto_select(" 0.125", c.theta));
        EXPECT_EQ(pairs(), c.expected);
        EXPECT_EQ(marks.marked_peak, c.marked_peak);
    }
    // No case may report an error, because the tolerance text is valid throughout.
    EXPECT_TRUE(hooks.errors.empty());
}

TEST_F(PairingTest, AutoSelectKeepsThePairsWhenTheToleranceIsRefused) {
    set_peaks({20.0});
    set_calc({{1, 0, 0, 20.0f}});
    // Only the tolerance text is at fault here: the refused "0,1" must leave the old pair and the
    // tolerance 0.1 as they were and report one error.
    work_values.angle_max = 90;
    set_pairs({{9, 9, 9, 25.0f, 25.0f}});
    work_values.angle_tolerance = 0.1;
    EXPECT_FALSE(auto_select("0,1", false));
    EXPECT_EQ(pairs(), (std::vector<Pair>{{9, 9, 9, 25.0f, 25.0f}}));
    EXPECT_EQ(work_values.angle_tolerance, 0.1);
    EXPECT_EQ(hooks.errors, std::vector<std::string>{"Error (angular tolerance)"});
}

// ---- sort ----

TEST_F(PairingTest, SortGivesTheExchangeOrderOfEqualAnglesWithAllListsTogether) {
    // Pairs A..E at 2, 2, 1, 2, 1 degrees. The exchange sort swaps A with C, then B with E:
    // C E A D B, where a stable sort would give C E A B D.
    auto pair = [](int n, float obs) { return Pair{n, -n, 10 * n, obs, 100.0f + n}; };
    set_pairs({pair(1, 2), pair(2, 2), pair(3, 1), pair(4, 2), pair(5, 1)});
    sort_selection();
    EXPECT_EQ(pairs(), (std::vector<Pair>{pair(3, 1), pair(5, 1), pair(1, 2), pair(4, 2), pair(2, 2)}));

    set_pairs({pair(1, 2), pair(2, 2), pair(3, 1)});  // X(2) Y(2) Z(1) gives Z Y X
    sort_selection();
    EXPECT_EQ(pairs(), (std::vector<Pair>{pair(3, 1), pair(2, 2), pair(1, 2)}));
}

// ---- tolerance box ----

TEST_F(PairingTest, ToleranceTextTable) {
    // 7 is a sentinel that each refused text must leave in place. Accepted texts replace it,
    // doubled in theta mode, so "0.125" gives 0.25. The refusals follow the number grammar: a
    // trailing blank, a decimal comma, an overflow and "nan" are all refused.
    const struct {
        const char* text;
        bool theta;
        bool ok;
        double tolerance;
    } cases[] = {
        {" 0.100", false, true, 0.1},  {"+1e-1", false, true, 0.1}, {"0.125", true, true, 0.25},
        {".5", false, true, 0.5},      {"", false, false, 7},       {"0,1", false, false, 7},
        {"0.1 ", false, false, 7},     {"abc", false, false, 7},    {"1e999", false, false, 7},
        {"nan", false, false, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        hooks.errors.clear();
        work_values.angle_tolerance = 7;
        EXPECT_EQ(read_tolerance(c.text, c.theta), c.ok);
        EXPECT_DOUBLE_EQ(work_values.angle_tolerance, c.tolerance);
        EXPECT_EQ(hooks.errors.size(), c.ok ? 0u : 1u);
        if (!c.ok) {
            EXPECT_EQ(hooks.errors.front(), "Error (angular tolerance)");
        }
    }
}

// ---- picks on the Diagram ----

// The picture puts 2-theta (or theta) x at pixel column 10 x; the axis lies on row 180.
constexpr int kAxis = 180;
// Maps an angle to its pixel column at 10 per degree, rounded to nearest: 40.0 gives 400 and
// 40.125 gives 401.
int column_of(double angle) { return static_cast<int>(std::nearbyint(angle * 10)); }
// Builds a click against the fixed axis row and the column map above; rows under 180 lie above the
// axis and rows over it lie below.
DiagramClick click(MouseButton b, int x, int y, bool theta = false) { return {b, x, y, kAxis, theta, column_of}; }

class PickTest : public PairingTest {
protected:
    void SetUp() override {
        PairingTest::SetUp();
        // Peaks 1..5 at 20.0, 20.25, 30.0, 40.0, 40.25; calculated 1..4 at 20.0 (100), 20.25 (110),
        // 30.25 (111, twice the tolerance from peak 3) and 40.125 (200, as near to peak 5 as to 4).
        set_peaks({20.0, 20.25, 30.0, 40.0, 40.25});
        set_calc({{1, 0, 0, 20.0f}, {1, 1, 0, 20.25f}, {1, 1, 1, 30.25f}, {2, 0, 0, 40.125f}});
        marks.marked_peak = marks.marked_calc = -1;
    }
    // Runs the click on the diagram page with tolerance " 0.125", the same text the automatic
    // selection tests use.
    ClickResult run(const DiagramClick& c, bool page = true) { return diagram_click(c, page, " 0.125"); }
};

TEST_F(PickTest, PickTable) {
    // Above the axis a click picks a peak within 3 pixels (403 against 400 for 40.0; 396 is 4 away
    // and misses), and below it a reflection within 3 pixels (398 against 401 for 40.125; 396 is 5
    // away). The reflection at 40.125 is 0.125 from peaks 4 and 5, and the lower index, 4, wins.
    // In theta mode column 152 is 2 pixels from peak 3 at 15.0 theta, and 30.25 lies 0.25 away,
    // the doubled tolerance.
    const struct {
        const char* name;
        DiagramClick click;
        std::vector<Pair> before;
        ClickResult result;
        std::vector<Pair> after;
        int marked_peak, marked_calc;
    } cases[] = {
        {"above, 3 px from a peak: paired with its nearest reflection", click(MouseButton::left, 403, 50), {},
         ClickResult::picked, {{2, 0, 0, 40.0f, 40.125f}}, 4, 4},
        {"above, 4 px from a peak: nothing under the click, marks stay", click(MouseButton::left, 396, 50), {},
         ClickResult::picked, {}, -1, -1},
        {"below, 3 px from a reflection: paired with its nearest peak, the lower of two", click(MouseButton::left, 398, 200),
         {}, ClickResult::picked, {{2, 0, 0, 40.0f, 40.125f}}, 4, 4},
        {"below, 5 px from a reflection: nothing under the click, marks stay", click(MouseButton::left, 396, 200), {},
         ClickResult::picked, {}, -1, -1},
        {"a duplicate h k l falls through to the next peak under the click", click(MouseButton::left, 201, 50),
         {{1, 0, 0, 20.0f, 20.0f}}, ClickResult::picked,
         {{1, 0, 0, 20.0f, 20.0f}, {1, 1, 0, 20.25f, 20.25f}}, 2, 2},
        {"the same below the axis", click(MouseButton::left, 201, 200), {{1, 0, 0, 20.0f, 20.0f}},
         ClickResult::picked, {{1, 0, 0, 20.0f, 20.0f}, {1, 1, 0, 20.25f, 20.25f}}, 2, 2},
        {"a partner beyond the tolerance: no pair, but the marks move", click(MouseButton::left, 300, 50), {},
         ClickResult::picked, {}, -1, 3},
        {"the pick adds at the end and sorts", click(MouseButton::left, 200, 50), {{2, 0, 0, 40.0f, 40.125f}},
         ClickResult::picked, {{1, 0, 0, 20.0f, 20.0f}, {2, 0, 0, 40.0f, 40.125f}}, 1, 1},
        {"theta mode: halved positions, doubled tolerance", click(MouseButton::left, 152, 50, true),
         {}, ClickResult::picked, {{1, 1, 1, 30.0f, 30.25f}}, 3, 3},
        {"exactly on the axis row: nothing added", click(MouseButton::left, 400, kAxis), {}, ClickResult::on_axis,
         {}, -1, -1},
        {"the middle button does nothing", click(MouseButton::middle, 400, 50), {}, ClickResult::nothing, {}, -1,
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        set_pairs(c.before);
        marks.marked_peak = marks.marked_calc = -1;
        EXPECT_EQ(run(c.click), c.result);
        EXPECT_EQ(pairs(), c.after);
        EXPECT_EQ(marks.marked_peak, c.marked_peak);
        EXPECT_EQ(marks.marked_calc, c.marked_calc);
    }
    EXPECT_TRUE(hooks.errors.empty());
}

TEST_F(PickTest, NothingHappensOnAnotherPageOrWithoutBothLists) {
    // With the page flag false the click is ignored, and so is a click while the reflection list
    // is empty; neither one touches pairs or marks.
    EXPECT_EQ(run(click(MouseButton::left, 400, 50), false), ClickResult::nothing);
    set_calc({});
    EXPECT_EQ(run(click(MouseButton::left, 400, 50)), ClickResult::nothing);
    EXPECT_EQ(pairs(), std::vector<Pair>{});
    EXPECT_EQ(marks.marked_peak, -1);
}

TEST_F(PickTest, ARefusedToleranceEndsThePick) {
    set_pairs({{1, 0, 0, 20.0f, 20.0f}});
    // An empty tolerance text is refused before anything is picked: the old pair stays, no mark is
    // set and one error is reported.
    EXPECT_EQ(diagram_click(click(MouseButton::left, 400, 50), true, ""), ClickResult::nothing);
    EXPECT_EQ(pairs(), (std::vector<Pair>{{1, 0, 0, 20.0f, 20.0f}}));
    EXPECT_EQ(marks.marked_peak, -1);
    EXPECT_EQ(hooks.errors, std::vector<std::string>{"Error (angular tolerance)"});
}

TEST_F(PickTest, The501stPairIsRefused) {
    std::vector<Pair> full;
    // 500 pairs fill the selection. A further valid pick still returns picked, but it adds nothing
    // and reports kSelectionFull.
    for (int n = 1; n <= 500; ++n) full.push_back({n, 5, 5, 60.0f, 60.0f});
    set_pairs(full);
    EXPECT_EQ(run(click(MouseButton::left, 400, 50)), ClickResult::picked);
    EXPECT_EQ(selection.sel_count, 500);
    EXPECT_EQ(pairs(), full);
    EXPECT_EQ(hooks.errors, std::vector<std::string>{std::string(kSelectionFull)});
}

TEST_F(PickTest, UnpickRemovesTheFirstPairWhoseMeasuredAngleIsUnderTheClick) {
    // A right click removes a pair instead of adding one, and its hit test looks at each pair's
    // measured angle only, never at the calculated one.
    const std::vector<Pair> start = {
        {1, 0, 0, 20.0f, 20.0f}, {1, 0, 0, 20.25f, 20.0f}, {1, 1, 1, 30.0f, 30.5f}, {2, 0, 0, 40.0f, 40.125f}};
    set_pairs(start);
    // Between 20.0 and 20.25, below the axis: the first of the two goes, the order stays.
    EXPECT_EQ(run(click(MouseButton::right, 201, 200)), ClickResult::unpicked);
    EXPECT_EQ(pairs(), (std::vector<Pair>{start[1], start[2], start[3]}));
    // Over pair 3's calculated line only: nothing is removed.
    EXPECT_EQ(run(click(MouseButton::right, 305, 200)), ClickResult::nothing);
    EXPECT_EQ(selection.sel_count, 3);
    // In theta mode the measured 40.0 sits at column 200.
    EXPECT_EQ(run(click(MouseButton::right, 197, 50, true)), ClickResult::unpicked);
    EXPECT_EQ(pairs(), (std::vector<Pair>{start[1], start[2]}));
    EXPECT_EQ(marks.marked_peak, -1);
}

// ---- typed indices ----

TEST_F(PairingTest, TypedIndicesNeedACalculatedReflectionWithExactlyThem) {
    set_calc({{1, 0, 0, 20.0f}, {1, 1, 1, 30.5f}, {0, 0, 7, 45.0f}});
    set_pairs({{1, 0, 0, 30.0f, 20.0f}});
    // The new indices must match a calculated reflection exactly; the pair then takes that
    // reflection's angle as its calculated one and keeps its measured 30.0.
    EXPECT_TRUE(retype_pair(1, "1 1 1"));
    EXPECT_EQ(pairs(), (std::vector<Pair>{{1, 1, 1, 30.0f, 30.5f}}));
    EXPECT_FALSE(retype_pair(1, "-1 1 1"));  // signs count
    EXPECT_EQ(pairs(), (std::vector<Pair>{{1, 1, 1, 30.0f, 30.5f}}));
    EXPECT_TRUE(retype_pair(1, "7"));  // one number is l
    EXPECT_EQ(pairs(), (std::vector<Pair>{{0, 0, 7, 30.0f, 45.0f}}));
    set_calc({});
    // With no calculated reflections nothing can match, so retyping is refused; these refusals put
    // nothing in hooks.errors.
    EXPECT_FALSE(retype_pair(1, "1 0 0"));
    EXPECT_THROW(retype_pair(2, "1 0 0"), RangeError);  // not a pair
    EXPECT_TRUE(hooks.errors.empty());
}

}  // namespace
}  // namespace torvan
