/*
 * Tests reflection generation and its merging and sorting steps. generate_reflections takes the
 * cell, crystal system, space-group symbol, wavelength and 2-theta bounds from the shared crystal
 * and work_values. It reads the group's conditions from files under work_values.start_dir and
 * fills the 1-based calc_refl table in order of falling d, with one entry per group of near-equal
 * d. merge_candidates and sort_candidates are also called on their own with hand-made candidate
 * lists. A failure is expected to leave calc_refl empty, to report through hooks.errors or an
 * ArithmeticError, and to bring the busy cursor depth back to 0.
 */
#include <gemmi/unitcell.hpp>

#include <cmath>
#include <algorithm>
#include <fstream>
#include <random>

#include "errors.h"
#include "reflections.h"
#include "space_groups.h"
#include "test_support.h"

namespace torvan {
namespace {

using test::CoreTest;
using test::TempDir;

class GenerationTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The space-group data files ship in the source tree; the temp-dir test points start_dir
        // elsewhere to supply its own file.
        work_values.start_dir = TORVAN_SOURCE_DIR "/data/spacegroups";
    }
    // The bounds are 2-theta in degrees: the worked cubic example expects angles from 22.2 to 45.3
    // inside a range of 20 to 50.
    void setup(TCell cell, const char* system, const char* group, double lambda, double lo, double hi) {
        crystal.cell = cell;
        crystal.system_code = system;
        crystal.space_group = group;
        work_values.work_lambda = lambda;
        work_values.full_angle_min = lo;
        work_values.full_angle_max = hi;
    }
    // A list of other inputs, which a refused generation must not leave standing for these.
    void mark_list() {
        // Three entries with d of 11, 12 and 13, which no generation here produces, so
        // expect_no_list catches a failure that leaves the old list standing.
        calc_refl.calc_count = 3;
        for (int i = 1; i <= 3; ++i) calc_refl.calc_d[i] = static_cast<float>(10 + i);
    }
    void expect_no_list() { EXPECT_EQ(calc_refl.calc_count, 0); }
    // A depth back at 0 with a maximum of 1 means the busy cursor was set once and released once.
    void expect_cursor_restored() {
        EXPECT_EQ(hooks.busy_depth, 0);
        EXPECT_EQ(hooks.busy_max, 1);
    }
};

TEST_F(GenerationTest, WorkedCubicExample) {
    // For a = 4, d = 4 / sqrt(h^2 + k^2 + l^2): 100 gives 4.0, 110 gives 2.8284, 111 gives 2.3094
    // and 200 gives 2.0. 2-theta is 2 asin(1.5418 / 2d), for example 2 asin(0.19273) = 22.224. The
    // next line, 210 at d = 1.7889, lies near 51 degrees and falls outside.
    setup({4, 4, 4, 90, 90, 90}, "CUBI", "No ext.", 1.5418, 20, 50);
    EXPECT_TRUE(generate_reflections());
    ASSERT_EQ(calc_refl.calc_count, 4);
    const double d[] = {4.0, 2.8284, 2.3094, 2.0};
    const double tth[] = {22.224, 31.633, 39.000, 45.343};
    for (int i = 1; i <= 4; ++i) {
        EXPECT_NEAR(calc_refl.calc_d[i], d[i - 1], 0.00005) << i;
        EXPECT_NEAR(calc_refl.calc_2theta[i], tth[i - 1], 0.0005) << i;
        // Each entry shows a member of its group with no negative index.
        EXPECT_GE(calc_refl.calc_h[i], 0);
        EXPECT_GE(calc_refl.calc_k[i], 0);
        EXPECT_GE(calc_refl.calc_l[i], 0);
    }
    // Entry 2 is a member of {110}: two indices 1, one 0.
    EXPECT_EQ(calc_refl.calc_h[2] + calc_refl.calc_k[2] + calc_refl.calc_l[2], 2);
    // A group with no extinctions gets the primitive letter.
    EXPECT_EQ(crystal.lattice_letter.str(), "P");
    EXPECT_TRUE(hooks.errors.empty());
    expect_cursor_restored();
}

TEST_F(GenerationTest, ConditionsFromTheDataFile) {
    // Cubic I a -3 d, a = 12.376 (a garnet): 211, 220, 321, 400, 420, 332, 422; not 110,
    // 200, 310, 222, 411/330.
    setup({12.376, 12.376, 12.376, 90, 90, 90}, "CUBI", "IA-3D", 1.5418, 10, 36);
    generate_reflections();
    ASSERT_EQ(calc_refl.calc_count, 7);
    const int n2[] = {6, 8, 14, 16, 20, 22, 24};
    for (int i = 1; i <= 7; ++i)
        EXPECT_NEAR(calc_refl.calc_d[i], 12.376 / std::sqrt(n2[i - 1]), 0.0002) << i;
}

TEST_F(GenerationTest, RhombohedralSystemUsesAPrimitiveLattice) {
    // A rhombohedral system with an R group still reports lattice letter P.
    setup({6.375, 6.375, 6.375, 46.1, 46.1, 46.1}, "RHOM", "R-3C", 1.5418, 5, 40);
    generate_reflections();
    EXPECT_EQ(crystal.lattice_letter.str(), "P");
    EXPECT_GT(calc_refl.calc_count, 0);
}

// Every entry's indices are those of a reflection at the entry's own d-spacing and angle,
// also where reflections of other d-spacings (within 0.001 angstrom) are merged into it.
// Reference: gemmi's d-spacing of the shown indices and Bragg's law with an exact pi.
TEST_F(GenerationTest, EveryEntryShowsTheIndicesOfItsOwnAngle) {
    struct Case { const char* system; const char* group; TCell cell; };
    const Case cases[] = {
        {"HEXA", "P3221", {4.9134, 4.9134, 5.4052, 90, 90, 120}},    // quartz
        {"HEXA", "R-3C", {4.7589, 4.7589, 12.991, 90, 90, 120}},     // corundum
        {"HEXA", "No ext.", {3.2094, 3.2094, 5.2108, 90, 90, 120}},
        {"ORTH", "PNMA", {5.3, 7.7, 9.1, 90, 90, 90}},
        {"QUAD", "P42/MNM", {4.5937, 4.5937, 2.9587, 90, 90, 90}},   // rutile
        {"QUAD", "No ext.", {6.3, 6.3, 9.7, 90, 90, 90}},
        {"CUBI", "FD-3M", {5.4309, 5.4309, 5.4309, 90, 90, 90}},
        {"MONO", "P21/C", {7.2, 8.9, 10.3, 90, 103.7, 90}},
        {"RHOM", "R-3C", {5.128, 5.128, 5.128, 55.28, 55.28, 55.28}},
    };
    const double lambda = 1.5406;
    // Degrees per radian from a full-precision pi, so the reference angle carries no rounded
    // constant of its own.
    const double deg = 180 / 3.14159265358979323846;
    for (const Case& c : cases) {
        setup(c.cell, c.system, c.group, lambda, 5, 150);
        ASSERT_TRUE(generate_reflections()) << c.group;
        ASSERT_TRUE(hooks.errors.empty()) << c.group;
        // More than 10 entries per cell, so the check covers many merged groups and not just the
        // first lines.
        ASSERT_GT(calc_refl.calc_count, 10) << c.group;
        const gemmi::UnitCell uc(c.cell.a, c.cell.b, c.cell.c, c.cell.alpha, c.cell.beta, c.cell.gamma);
        for (int i = 1; i <= calc_refl.calc_count; ++i) {
            const int h = calc_refl.calc_h[i], k = calc_refl.calc_k[i], l = calc_refl.calc_l[i];
            // gemmi computes d from the shown indices and the cell alone, independent of how the
            // entry was chosen.
            const double d = uc.calculate_d({h, k, l});
            const double tth = 2 * std::asin(lambda / (2 * d)) * deg;
            EXPECT_NEAR(calc_refl.calc_d[i], d, 1e-5 * d) << c.system << ' ' << c.group << ' ' << h << ' ' << k << ' ' << l;
            EXPECT_NEAR(calc_refl.calc_2theta[i], tth, 0.002) << c.system << ' ' << c.group << ' ' << h << ' ' << k << ' ' << l;
        }
    }
}

TEST(Merging, GroupsAreMeasuredFromTheirFirstMember) {
    reset_working_data();
    std::vector<TRawReflection> c = {{1, 0, 0, 2.0000}, {0, 1, 0, 1.9995}, {0, 0, 1, 1.9989}};
    // 1.9995 is within 0.001 of the first member, 2.0, and joins its group; 1.9989 is 0.0011 from
    // 2.0, so it starts a new entry although it is only 0.0006 from 1.9995.
    merge_candidates(c, 1.5418);
    ASSERT_EQ(calc_refl.calc_count, 2);
    EXPECT_FLOAT_EQ(calc_refl.calc_d[1], 2.0f);
    // the indices of the member whose d is shown, not of the later 0 1 0 at 1.9995
    EXPECT_EQ(calc_refl.calc_h[1], 1);
    EXPECT_EQ(calc_refl.calc_k[1], 0);
    EXPECT_FLOAT_EQ(calc_refl.calc_d[2], 1.9989f);
}

TEST(Merging, GroupWithoutNonNegativeMemberKeepsItsFirst) {
    reset_working_data();
    // No member of the first group has all indices non-negative, so its first member, 1 -1 0, is
    // shown.
    std::vector<TRawReflection> c = {{1, -1, 0, 3.0}, {-1, 1, 0, 3.0}, {-2, 1, 1, 2.9995}, {1, 1, 0, 2.5}};
    merge_candidates(c, 1.5418);
    ASSERT_EQ(calc_refl.calc_count, 2);
    EXPECT_EQ(calc_refl.calc_h[1], 1);
    EXPECT_EQ(calc_refl.calc_k[1], -1);
    EXPECT_EQ(calc_refl.calc_l[1], 0);
    // 114.5914 is 360 / pi to four decimals, so the expected angle is 2 asin(lambda / 2d) in
    // degrees for d = 3.0.
    EXPECT_NEAR(calc_refl.calc_2theta[1], 114.5914 * std::asin(1.5418 / 6.0), 1e-4);
}

TEST(Merging, ExchangeSortOrderOfTies) {
    // i = 1 swaps the 7 in and the first 5 out to its place, so the tied 5s end reversed.
    std::vector<TRawReflection> c = {{1, 0, 0, 5.0}, {2, 0, 0, 5.0}, {3, 0, 0, 7.0}};
    sort_candidates(c);
    EXPECT_EQ(c[0].h, 3);
    EXPECT_EQ(c[1].h, 2);
    EXPECT_EQ(c[2].h, 1);
    // Here i = 0 swaps the 7 forward and moves the first 5 to slot 1; the two 5s are then equal
    // and are not swapped, so their order is kept.
    std::vector<TRawReflection> s = {{1, 0, 0, 5.0}, {3, 0, 0, 7.0}, {2, 0, 0, 5.0}};
    sort_candidates(s);
    EXPECT_EQ(s[1].h, 1);
    EXPECT_EQ(s[2].h, 2);
}

// The plain exchange sort, as the reference for the fast one.
void exchange_sort(std::vector<TRawReflection>& c) {
    // Swaps whenever a later entry has the larger d, which gives falling d; the swaps make the
    // order of ties depend on the input, and sort_candidates must match that order.
    for (std::size_t i = 0; i + 1 < c.size(); ++i)
        for (std::size_t j = i + 1; j < c.size(); ++j)
            if (c[i].d < c[j].d) std::swap(c[i], c[j]);
}

TEST(Merging, SortEqualsTheExchangeSortWithManyTies) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 400; ++round) {
        const int n = 1 + static_cast<int>(rng() % 400);
        // Odd rounds draw from at most 12 distinct d values, which gives many ties; even rounds
        // draw from up to 300.
        const int distinct = 1 + static_cast<int>(rng() % (round % 2 ? 12 : 300));
        std::vector<TRawReflection> c(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) c[static_cast<std::size_t>(i)] = {i, 0, 0, 1.0 + static_cast<double>(rng() % distinct)};
        // Every fourth round starts in rising order, the reverse of the result.
        if (round % 4 == 0) std::sort(c.begin(), c.end(), [](auto& a, auto& b) { return a.d < b.d; });
        std::vector<TRawReflection> ref = c;
        exchange_sort(ref);
        sort_candidates(c);
        // The h values are the original positions, so comparing them checks that tied entries end
        // in the same order as in the reference.
        for (int i = 0; i < n; ++i) ASSERT_EQ(c[static_cast<std::size_t>(i)].h, ref[static_cast<std::size_t>(i)].h) << round << ' ' << i;
    }
}

TEST_F(GenerationTest, TooManyCandidatesEmptiesTheList) {
    mark_list();
    // A 20 angstrom cell over 2 to 150 degrees gives more candidates than the generation accepts,
    // so it returns false and keeps no entries.
    setup({20, 20, 20, 90, 90, 90}, "CUBI", "No ext.", 1.5418, 2, 150);
    EXPECT_FALSE(generate_reflections());
    expect_no_list();
    EXPECT_EQ(hooks.errors, std::vector<std::string>{"Too many calculated reflections. Decrease the theta range"});
    expect_cursor_restored();
}

TEST_F(GenerationTest, MoreThan999EntriesKeepsTheLargestD) {
    // A triclinic cell with long axes yields more than 999 entries; the list is cut to the 999
    // with the largest d, and an error is reported.
    setup({15, 16, 17, 80, 85, 95}, "TRIC", "No ext.", 1.5418, 2, 80);
    generate_reflections();
    EXPECT_EQ(calc_refl.calc_count, 999);
    EXPECT_EQ(hooks.errors, std::vector<std::string>{"Too many calculated reflections (>1000)"});
    // Strictly falling d also shows that no two kept entries share a d.
    for (int i = 2; i <= 999; ++i) ASSERT_LT(calc_refl.calc_d[i], calc_refl.calc_d[i - 1]) << i;
    expect_cursor_restored();
}

TEST_F(GenerationTest, UnknownSymbolLeavesNoListAndSaysSo) {
    mark_list();
    setup({4, 4, 4, 90, 90, 90}, "CUBI", "XYZ", 1.5418, 20, 50);
    // An unknown symbol in the shipped data gives exactly one error and no list.
    EXPECT_FALSE(generate_reflections());
    expect_no_list();
    EXPECT_EQ(hooks.errors, std::vector<std::string>{"Space group not found!"});
    expect_cursor_restored();
}

TEST_F(GenerationTest, LatticeLetterOtherThanTheSevenKeepsNothing) {
    TempDir dir;
    {
        std::ofstream f(dir / "C.pos");
        // The group XYZ is listed in this file with text that is none of the seven lattice
        // letters, so the generation keeps no entry and reports no error.
        f << "\nXYZ\nfree text\n0\n0\n";
    }
    work_values.start_dir = dir.path().string();
    setup({4, 4, 4, 90, 90, 90}, "CUBI", "XYZ", 1.5418, 20, 50);
    generate_reflections();
    EXPECT_EQ(calc_refl.calc_count, 0);
    EXPECT_TRUE(hooks.errors.empty());
}

TEST_F(GenerationTest, BoundsThatAreNotNumbersStopTheGeneration) {
    struct Case { double lambda, hi; };
    // A NaN wavelength, a NaN upper bound, a wavelength of 1e-300 and an infinite upper bound each
    // throw, and the list and the busy depth are still cleaned up.
    const Case cases[] = {{NAN, 50}, {1.5418, NAN}, {1e-300, 50}, {1.5418, INFINITY}};
    for (const auto& c : cases) {
        mark_list();
        setup({4, 4, 4, 90, 90, 90}, "CUBI", "No ext.", c.lambda, 20, c.hi);
        EXPECT_THROW(generate_reflections(), ArithmeticError) << c.lambda << ' ' << c.hi;
        expect_no_list();
        EXPECT_EQ(hooks.busy_depth, 0);
    }
}

TEST_F(GenerationTest, DegenerateCellStopsWithTheCursorRestored) {
    mark_list();
    // Zero cell angles give a degenerate cell, and its arithmetic throws; the busy depth must
    // still return to 0.
    setup({4, 4, 4, 0, 0, 0}, "TRIC", "No ext.", 1.5418, 20, 50);
    EXPECT_THROW(generate_reflections(), ArithmeticError);
    expect_no_list();
    EXPECT_EQ(hooks.busy_depth, 0);
}

}  // namespace
}  // namespace torvan
