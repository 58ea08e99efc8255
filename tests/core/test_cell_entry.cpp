// The cell page's logic: systems, the reading of its boxes, ties, generation checks, the
// calculated-reflection rows, space-group lists, taking a cell file, and the ".cry" writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "angle_range.h"
#include "cell_entry.h"
#include "cell_files.h"
#include "errors.h"
#include "text_scan.h"
#include "profile_fixtures.h"
#include "test_support.h"
#include "working_data.h"

namespace torvan::test {
namespace {

// Each row's strings hold one character per box, in the order a, b, c, alpha, beta, gamma, and an
// 'x' means true. For example, Cubic's tied ".xxxxx" leaves only a free, and its refined "x....."
// offers only a for refinement.
TEST(CellSystems, ItemsCodesAndConstraints) {
    // tied: "x" silver; texts written into alpha, beta, gamma; "To refine" offered.
    const struct {
        std::string_view item, code, tied, texts[3], refined;
    } rows[] = {
        {"Cubic", "CUBI", ".xxxxx", {"90", "90", "90"}, "x....."},
        {"Tetra.", "QUAD", ".x.xxx", {"90", "90", "90"}, "x.x..."},
        {"Ortho.", "ORTH", "...xxx", {"90", "90", "90"}, "xxx..."},
        {"Hexa.", "HEXA", ".x.xxx", {"90", "90", "120"}, "x.x..."},
        {"Rhombo.", "RHOM", ".xx.xx", {"", "", ""}, "x..x.."},
        {"Monoc.", "MONO", "...x.x", {"90", "", "90"}, "xxx.x."},
        {"Tricl.", "TRIC", "......", {"", "", ""}, "xxxxxx"},
    };
    // The rows must match system_items one for one and in order, because the loop below uses the
    // row index as the expected result of find_system_item.
    ASSERT_EQ(std::size(rows), system_items.size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto& r = rows[i];
        SCOPED_TRACE(std::string(r.item));
        EXPECT_EQ(system_items[i], r.item);
        EXPECT_EQ(system_code_of_item(r.item), r.code);
        // Item to code and code back to item must round-trip to the same index.
        EXPECT_EQ(find_system_item(r.code), static_cast<int>(i));
        const CellConstraints c = cell_constraints(r.code);
        for (int b = 0; b < 6; ++b) {
            EXPECT_EQ(c.tied[b], r.tied[b] == 'x') << "box " << b + 1;
            EXPECT_EQ(c.refined[b], r.refined[b] == 'x') << "box " << b + 1;
        }
        // Boxes 0 to 2 (the lengths) never get a fixed text. Only the angle boxes do, and
        // rhombohedral and triclinic get empty texts there too.
        for (int b = 0; b < 3; ++b) EXPECT_EQ(c.fixed_text[b], "");
        for (int b = 0; b < 3; ++b) EXPECT_EQ(c.fixed_text[3 + b], r.texts[b]);
    }
    // Only exact codes count: a trailing space or an unknown code gets no ties, nothing to refine
    // and index -1.
    for (std::string_view other : {"", "CUBI ", "XXXX"}) {
        const CellConstraints c = cell_constraints(other);
        EXPECT_EQ(c.tied, (std::array<bool, 6>{}));
        EXPECT_EQ(c.refined, (std::array<bool, 6>{}));
        EXPECT_EQ(find_system_item(other), -1);
    }
}

// The item text is trimmed and upper-cased, but the spaces inside it stay. The search ignores
// spaces and case, so "P 63/m m c" finds "P63/MMC" at index 2, while an empty or different symbol
// gives -1.
TEST(CellSystems, SpaceGroupItems) {
    EXPECT_EQ(space_group_of_item("No ext."), "No ext.");
    EXPECT_EQ(space_group_of_item("  p 63/m m c "), "P 63/M M C");
    const std::vector<std::string> items{"No ext.", "P6/MMM", "P63/MMC", "P63MC"};
    EXPECT_EQ(find_space_group_item(items, "P63/mmc"), 2);
    EXPECT_EQ(find_space_group_item(items, "P 63/m m c"), 2);
    EXPECT_EQ(find_space_group_item(items, "No ext."), 0);
    EXPECT_EQ(find_space_group_item(items, "P63/mcm"), -1);
    EXPECT_EQ(find_space_group_item(items, ""), -1);
}

// page() wraps the nine boxes with a fixed system and a padded, lower-case group. The box order is
// a, b, c, alpha, beta, gamma, lambda, low limit, high limit.
class CellPage : public CoreTest {
protected:
    CellPageEntries page(std::array<std::string, 9> boxes) {
        CellPageEntries p;
        p.system_item = "Tetra.";
        p.group_item = " p 4/m m m ";
        p.boxes = std::move(boxes);
        return p;
    }
    // "6." and ".5" check that a number may begin or end with its decimal point.
    const std::array<std::string, 9> good{"4.2", "4.2", "6.", ".5", "90", "90", "1.5418", "10", "40"};
};

// The first read is not in theta mode, so boxes 7 and 8 are not doubled.
TEST_F(CellPage, ReadsEveryBoxAndWidensTheRange) {
    EXPECT_EQ(read_cell_page(page(good), false), PageRead::complete);
    EXPECT_EQ(crystal.system_code, "QUAD");
    EXPECT_EQ(crystal.space_group, "P 4/M M M");
    EXPECT_EQ(crystal.cell, (TCell{4.2, 4.2, 6, 0.5, 90, 90}));
    EXPECT_EQ(work_values.work_lambda, 1.5418);
    EXPECT_TRUE(hooks.errors.empty());

    // theta boxes: stored as 2-theta; the range of generation only ever widens
    const struct {
        const char *low, *high;
        double angle_min, angle_max, full_min, full_max;
    } steps[] = {{"10", "40", 20, 80, 0, 80}, {"30", "60", 60, 120, 0, 120}, {"20", "50", 40, 100, 0, 120}};
    // The reset makes the full range start at 0 to 0, which the expected full minimum of 0 relies
    // on.
    reset_working_data();
    for (const auto& s : steps) {
        auto boxes = good;
        boxes[7] = s.low;
        boxes[8] = s.high;
        ASSERT_EQ(read_cell_page(page(boxes), true), PageRead::complete);
        EXPECT_EQ(work_values.angle_min, s.angle_min);
        EXPECT_EQ(work_values.angle_max, s.angle_max);
        EXPECT_EQ(work_values.full_angle_min, s.full_min);
        EXPECT_EQ(work_values.full_angle_max, s.full_max);
    }
}

// An empty entry set has no items selected, so the read stops at once and clears the stored system
// and group.
TEST_F(CellPage, NoSelectionEmptiesSystemAndGroup) {
    crystal.system_code = "CUBI";
    crystal.space_group = "PM-3M";
    EXPECT_EQ(read_cell_page(CellPageEntries{}, false), PageRead::stopped_at_empty);
    EXPECT_EQ(crystal.system_code, "");
    EXPECT_EQ(crystal.space_group, "");
}

// A comma is no decimal point here, so "4,2" is a bad number in whichever box it is put. Each box
// gets its own message.
TEST_F(CellPage, BadNumberStopsWithTheBoxsMessage) {
    const char* messages[9] = {"Error on a",     "Error on b",      "Error on c",
                               "Error on alpha", "Error on beta",   "Error on gamma",
                               "Error on lambda", "Error on theta_min", "Error on theta_max"};
    for (int bad = 0; bad < 9; ++bad) {
        SCOPED_TRACE(messages[bad]);
        reset_working_data();
        hooks.errors.clear();
        const TCell old_cell{1, 2, 3, 91, 92, 93};
        crystal.cell = old_cell;
        work_values.work_lambda = 0.7;
        auto boxes = good;
        boxes[bad] = "4,2";
        EXPECT_EQ(read_cell_page(page(boxes), false), PageRead::bad_number);
        ASSERT_EQ(hooks.errors, std::vector<std::string>{messages[bad]});
        // a refused page takes no box, not even those before the bad one
        EXPECT_EQ(crystal.cell, old_cell);
        EXPECT_EQ(work_values.work_lambda, 0.7);
        // The reset left the full range at 0. A refused page must not widen it.
        EXPECT_EQ(work_values.full_angle_max, 0);  // no widening
    }
}

// A value no measurement can have is refused with its box's message and the reason, and the
// page changes nothing: neither the system and group, nor the cell, nor the wavelength, nor
// either range.
TEST_F(CellPage, ValuesNoMeasurementCanHaveAreRefused) {
    // A refused value gives its box's message and the reason, joined by a newline.
    const std::string length = "A cell length must be greater than 0.";
    const std::string angle = "A cell angle must lie between 0 and 180 degrees.";
    const std::string limit = "An angle limit must lie from 0 to 180 degrees 2-theta.";
    const struct {
        // Box -1 writes 120 into all three angles. Each angle alone is below 180, but their sum of
        // 360 is not below 360, so only the cell rule refuses them.
        int box;  // 0..8, or -1 for the three angles
        const char* text;
        bool theta;
        std::string message;
    } cases[] = {
        {0, "-4", false, "Error on a\n" + length},
        {2, "-6.", false, "Error on c\n" + length},
        {3, "200", false, "Error on alpha\n" + angle},
        {5, "180", false, "Error on gamma\n" + angle},
        {4, "-90", false, "Error on beta\n" + angle},
        {6, "-1.5418", false, "Error on lambda\nThe wavelength must be greater than 0."},
        {-1, "120", false,
         "The angles alpha, beta and gamma make no cell: each must be smaller than the sum of the other two, "
         "and the three together smaller than 360 degrees."},
        {7, "60", false, range_msg::kNotIncreasing},  // 60 to 40
        {8, "10", false, range_msg::kNotIncreasing},  // 10 to 10
        {7, "-5", false, "Error on theta_min\n" + limit},
        {8, "190", false, "Error on theta_max\n" + limit},
        {8, "95", true, "Error on theta_max\nAn angle limit must lie from 0 to 90 degrees theta."},
        {7, "1e308", true, "Error on theta_min\nAn angle limit must lie from 0 to 90 degrees theta."},  // doubled: inf
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.box) + " '" + c.text + "'");
        reset_working_data();
        hooks.errors.clear();
        const TCell old_cell{1, 2, 3, 91, 92, 93};
        crystal.cell = old_cell;
        work_values.work_lambda = 0.7;
        work_values.angle_min = work_values.full_angle_min = 12;
        work_values.angle_max = work_values.full_angle_max = 34;
        const TWorkValues values_before = work_values;
        // The stored system differs from the page's Tetra., so an unchanged CUBI shows that the
        // lists are not taken on a refusal either.
        crystal.system_code = "CUBI";  // the page names another system and group
        crystal.space_group = "PM-3M";
        auto boxes = good;
        // The three angles are written together so that the triple can fail the sum rule without
        // any single angle failing.
        if (c.box < 0)
            boxes[3] = boxes[4] = boxes[5] = c.text;
        else
            boxes[static_cast<std::size_t>(c.box)] = c.text;
        EXPECT_EQ(read_cell_page(page(boxes), c.theta), PageRead::bad_number);
        EXPECT_EQ(hooks.errors, std::vector<std::string>{c.message});
        EXPECT_EQ(crystal.cell, old_cell);
        EXPECT_TRUE(work_values == values_before);  // the wavelength and both ranges
        EXPECT_EQ(crystal.system_code, "CUBI");
        EXPECT_EQ(crystal.space_group, "PM-3M");
    }
}

// What stays allowed: a 0 (a value not given yet, for the generation to speak of), the
// limits of the half turn, and a range the data hold already, 0 to 0 before any is given.
TEST_F(CellPage, ZerosAndTheEdgesOfTheRangeAreTaken) {
    // Each case changes one box of the good page to a value at the edge of what is allowed.
    const struct {
        std::size_t box;
        const char* text;
        bool theta;
    } cases[] = {{0, "0", false}, {6, "0", false}, {7, "0", false}, {8, "180", false}, {8, "90", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.box) + " '" + c.text + "'");
        reset_working_data();
        hooks.errors.clear();
        auto boxes = good;
        boxes[c.box] = c.text;
        EXPECT_EQ(read_cell_page(page(boxes), c.theta), PageRead::complete);
        EXPECT_TRUE(hooks.errors.empty());
    }
    // After the reset the stored range is 0 to 0, so equal limits of 0 are taken, while equal
    // limits of 10 were refused above.
    reset_working_data();
    auto boxes = good;
    boxes[7] = boxes[8] = "0.00";
    EXPECT_EQ(read_cell_page(page(boxes), false), PageRead::complete);
    EXPECT_TRUE(hooks.errors.empty());
}

// An empty box is no error: the read stops there without a message. The system and group lists are
// still taken, but no box is.
TEST_F(CellPage, EmptyBoxStopsSilently) {
    crystal.cell = {1, 2, 3, 91, 92, 93};
    work_values.work_lambda = 0.7;
    auto boxes = good;
    boxes[0] = "";
    EXPECT_EQ(read_cell_page(page(boxes), false), PageRead::stopped_at_empty);
    EXPECT_TRUE(hooks.errors.empty());
    EXPECT_EQ(crystal.system_code, "QUAD");  // the lists are still taken
    EXPECT_EQ(crystal.cell, (TCell{1, 2, 3, 91, 92, 93}));
    EXPECT_EQ(work_values.work_lambda, 0.7);

}

// Theta shown, the low box read and the high one empty or wrong: the range stays as it was,
// neither half taken (a theta 15 stored as 2-theta 15) nor widened.
TEST_F(CellPage, RangeStoppedAtTheHighBoxStaysWhole) {
    // "" exercises the silent stop and "x" the refusal, both reached at the high limit after the
    // low one has been read.
    for (const char* high : {"", "x"}) {
        SCOPED_TRACE(high);
        reset_working_data();
        hooks.errors.clear();
        work_values.angle_min = work_values.full_angle_min = 20;
        work_values.angle_max = work_values.full_angle_max = 80;
        auto boxes = good;
        boxes[7] = "15";
        boxes[8] = high;
        const PageRead r = read_cell_page(page(boxes), true);
        // *high is false only for the empty string, which selects the stop case.
        EXPECT_EQ(r, *high ? PageRead::bad_number : PageRead::stopped_at_empty);
        EXPECT_EQ(hooks.errors, *high ? std::vector<std::string>{"Error on theta_max"} : std::vector<std::string>{});
        // the boxes before the range are taken when the reading stops, none when it is refused
        EXPECT_EQ(work_values.work_lambda, *high ? 0 : 1.5418);
        EXPECT_EQ(work_values.angle_min, 20);
        EXPECT_EQ(work_values.angle_max, 80);
        EXPECT_EQ(work_values.full_angle_min, 20);
        EXPECT_EQ(work_values.full_angle_max, 80);
    }
    // Both read: each theta value stored doubled.
    auto boxes = good;
    boxes[7] = "15";
    boxes[8] = "35";
    ASSERT_EQ(read_cell_page(page(boxes), true), PageRead::complete);
    EXPECT_EQ(work_values.angle_min, 30);
    EXPECT_EQ(work_values.angle_max, 70);
    EXPECT_EQ(work_values.full_angle_min, 20);
    EXPECT_EQ(work_values.full_angle_max, 80);
}

// Boxes are numbered from 1 here, and box 0 is outside the range, so it is neither converted nor
// refused. tied lists the box numbers that the system ties to the edited one.
TEST_F(CellPage, TiesOfTheLeftBox) {
    const struct {
        const char* system;
        int box;
        const char* text;
        bool converted;
        const char* completed;
        std::vector<int> tied;
        TCell cell;
        // Refusals start with "Type error!". A reason is added only for a number that was read but
        // is out of range.
        const char* refusal = "";
    } cases[] = {
        {"CUBI", 1, "4.2", true, "4.2", {2, 3}, {4.2, 1, 1, 1, 1, 1}},
        {"RHOM", 1, "5.", true, "5.0", {2, 3}, {5, 1, 1, 1, 1, 1}},
        {"QUAD", 1, "4.2", true, "4.2", {2}, {4.2, 1, 1, 1, 1, 1}},
        {"HEXA", 1, "-.5", false, "", {}, {1, 1, 1, 1, 1, 1}, "Type error!\nA cell length must be greater than 0."},
        {"HEXA", 1, ".5", true, ".5", {2}, {0.5, 1, 1, 1, 1, 1}},
        {"RHOM", 4, "180", false, "", {}, {1, 1, 1, 1, 1, 1}, "Type error!\nA cell angle must lie between 0 and 180 degrees."},
        {"ORTH", 1, "4.2", true, "4.2", {}, {4.2, 1, 1, 1, 1, 1}},
        {"CUBI", 1, "", true, "0", {2, 3}, {0, 1, 1, 1, 1, 1}},
        {"CUBI", 1, "4.2x", false, "", {}, {1, 1, 1, 1, 1, 1}, "Type error!"},
        {"ORTH", 3, "7", true, "7", {}, {1, 1, 7, 1, 1, 1}},
        {"RHOM", 4, "60", true, "60", {5, 6}, {1, 1, 1, 60, 60, 60}},
        {"MONO", 4, "60", true, "60", {}, {1, 1, 1, 60, 1, 1}},
        {"MONO", 5, "101", true, "101", {}, {1, 1, 1, 1, 1, 1}},
        {"CUBI", 0, "4.2", false, "", {}, {1, 1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " box " + std::to_string(c.box) + " '" + c.text + "'");
        crystal.system_code = c.system;
        crystal.cell = {1, 1, 1, 1, 1, 1};
        // Every case starts from a cell of all ones, so the expected cell shows exactly which
        // values the check stored.
        const CellEditCheck r = check_cell_edit(c.box, c.text);
        EXPECT_EQ(r.converted, c.converted);
        EXPECT_EQ(r.text, c.completed);
        EXPECT_EQ(r.tied_to, c.tied);
        EXPECT_EQ(crystal.cell, c.cell);
        EXPECT_EQ(r.refusal, c.refusal);
    }
}

// The fixture stores the cubic example that every generation test starts from.
class Generation : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // The cubic example: a = 4, no conditions, 1.5418 angstrom, 20 to 50 degrees.
        crystal.system_code = "CUBI";
        crystal.space_group = "No ext.";
        crystal.cell = {4, 4, 4, 90, 90, 90};
        work_values.work_lambda = 1.5418;
        work_values.full_angle_min = 20;
        work_values.full_angle_max = 50;
    }
};

// Each spoil breaks its own check and every check after it. The single expected message therefore
// shows that the checks run in this order and stop at the first failure.
TEST_F(Generation, RefusalsInTheirOrder) {
    const struct {
        const char* message;
        std::function<void()> spoil;
    } cases[] = {
        {"The wavelength =0", [] { work_values.work_lambda = 0; crystal.cell.gamma = 0; crystal.system_code.clear(); }},
        {"Cell parameters error!", [] { crystal.cell.gamma = 0; crystal.system_code.clear(); }},
        {"No system!", [] { crystal.system_code.clear(); crystal.space_group.clear(); }},
        {"No space group!", [] { crystal.space_group.clear(); work_values.full_angle_max = 20; }},
        {"Theta range error", [] { work_values.full_angle_max = 20; }},
        {"Theta range error", [] { work_values.full_angle_max = 10; }},
        // Another system chosen without "Calc.": its data file has no such group.
        {"Space group not found!", [] {
             // Points the group lookup at the source tree's data files. The hexagonal file holds
             // no PM-3M.
             work_values.start_dir = TORVAN_SOURCE_DIR "/data/spacegroups";
             crystal.system_code = "HEXA";
             crystal.space_group = "PM-3M";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // The spoil lambdas change the shared data, so the example is rebuilt before each case.
        SetUp();
        hooks.errors.clear();
        // calc_count is set to 7 first, so the check below proves that a refusal empties the list.
        calc_refl.calc_count = 7;  // a list of other inputs: it must not stand for these
        c.spoil();
        EXPECT_FALSE(check_and_generate_reflections());
        EXPECT_EQ(hooks.errors, std::vector<std::string>{c.message});
        EXPECT_EQ(calc_refl.calc_count, 0);
    }
}

TEST_F(Generation, AnArithmeticErrorIsARefusalToo) {
    // A wavelength that gives no finite index bound: said, no list, and the command goes on.
    calc_refl.calc_count = 7;
    // The wavelength is positive and passes the wavelength check, so the failure comes from the
    // arithmetic.
    work_values.work_lambda = 1e-300;
    EXPECT_FALSE(check_and_generate_reflections());
    ASSERT_EQ(hooks.errors.size(), 1u);
    // rfind with position 0 only matches at the start, so this is a prefix test.
    EXPECT_EQ(hooks.errors[0].rfind("Invalid floating point operation", 0), 0u) << hooks.errors[0];
    EXPECT_EQ(calc_refl.calc_count, 0);
}

// The count of 4 follows from the numbers. With a = 4, d = 4/sqrt(N) and sin(theta) = 1.5418/(2d).
// N = 1 gives 2-theta 22.224, and N = 4 gives 45.343. N = 5 gives d = 1.7889 and 2-theta of about
// 51.06, which is above 50 and so left out.
TEST_F(Generation, GridRowsOfTheCubicExample) {
    ASSERT_TRUE(check_and_generate_reflections());
    ASSERT_EQ(calc_refl.calc_count, 4);
    EXPECT_EQ(calc_grid_header(false), (std::array<std::string, 3>{"  h   k   l", "   Dhkl", "2Theta"}));
    EXPECT_EQ(calc_grid_header(true)[2], "Theta");
    // d = a / sqrt(h2 + k2 + l2); 2-theta by Bragg's law, halved in theta mode
    const struct {
        int hkl2;
        const char *d, *two_theta, *theta;
    } rows[] = {{1, " 4.0000", " 22.224", " 11.112"},
                {2, " 2.8284", " 31.633", " 15.816"},
                {3, " 2.3094", " 39.000", " 19.500"},
                {4, " 2.0000", " 45.343", " 22.672"}};
    for (int i = 1; i <= 4; ++i) {
        const auto& r = rows[i - 1];
        const auto row = calc_grid_row(i, false);
        // The index cell holds three right-aligned fields of 3 characters, read back with stoi.
        ASSERT_EQ(row[0].size(), 9u);
        const int h = std::stoi(row[0].substr(0, 3)), k = std::stoi(row[0].substr(3, 3)), l = std::stoi(row[0].substr(6, 3));
        EXPECT_EQ(h * h + k * k + l * l, r.hkl2) << row[0];
        EXPECT_EQ(row[1], r.d);
        EXPECT_EQ(row[2], r.two_theta);
        EXPECT_EQ(calc_grid_row(i, true)[2], r.theta);
    }
    // The first row has no negative index.
    EXPECT_EQ(calc_grid_row(1, false)[0].find('-'), std::string::npos);
}

// A symbol is the trimmed line that follows an empty or blank line. The whitespace-only "  "
// counts as empty, and " F23 " is kept as F23.
TEST(SpaceGroupList, SymbolsFollowEmptyLines) {
    // The files end their lines with CR LF.
    const std::string file = "\r\nP23\r\nNo. 195 P 2 3\r\n0\r\n0\r\n  \r\n F23 \r\nNo. 196\r\n0\r\n0\r\n";
    EXPECT_EQ(space_group_symbols(split_lines(file)), (std::vector<std::string>{"P23", "F23"}));
    // a symbol on the first line is lost; an empty last line adds an empty item
    EXPECT_EQ(space_group_symbols(split_lines("P23\r\n0\r\n0\r\n\r\nF23\r\n0\r\n0\r\n\r\n")),
              (std::vector<std::string>{"F23", ""}));
}

// Reads the cubic file from the source tree. A missing folder must throw IoError rather than give
// an empty list.
TEST(SpaceGroupList, TheCubicDataFile) {
    const auto symbols = read_space_group_symbols(TORVAN_SOURCE_DIR "/data/spacegroups", "CUBI");
    ASSERT_FALSE(symbols.empty());
    EXPECT_EQ(symbols.front(), "P23");
    EXPECT_EQ(symbols.back(), "IA-3D");
    // The real file yields no empty symbol.
    EXPECT_EQ(std::count(symbols.begin(), symbols.end(), std::string()), 0);
    EXPECT_THROW(read_space_group_symbols("/nonexistent", "CUBI"), IoError);
}

// save() writes the text into the temporary folder and returns its full path. The refusal messages
// below name only the file's base name.
class CellFileImport : public CoreTest {
protected:
    std::string save(const std::string& text, const std::string& name) {
        const auto p = dir / name;
        save_text(p, text);
        return p.string();
    }
    TempDir dir;
};

// The refused texts are, in order: an empty file, a file without a fourth line, five numbers
// instead of six, and six numbers including a 0.
TEST_F(CellFileImport, CryWithoutSixNumbersIsRefused) {
    crystal.work_title = "mine";
    crystal.system_code = "ORTH";
    crystal.space_group = "PNMA";
    crystal.cell = {5, 6, 7, 90, 90, 90};
    crystal.cell_file_name = "before.cry";
    const TCrystal before = crystal;
    for (const char* text : {"", "title\r\nCUBI\r\nPM-3M\r\n", "t\r\nCUBI\r\nPM-3M\r\n4 4 4 90 90\r\n",
                             "t\r\nCUBI\r\nPM-3M\r\n4 4 4 90 0 90\r\n"}) {
        SCOPED_TRACE(text);
        hooks.errors.clear();
        EXPECT_FALSE(import_cell_file(save(text, "c.cry"), CellFileKind::cry));
        ASSERT_EQ(hooks.errors.size(), 1u);
        EXPECT_EQ(hooks.errors[0], "No cell in c.cry: its fourth line must hold a, b, c, alpha, beta and gamma, none of them 0.");
        EXPECT_TRUE(crystal == before);
    }
    // a missing title line stays an empty title
    const std::string good = save("\r\nCUBI\r\nPM-3M\r\n4 4 4 90 90 90\r\n", "good.cry");
    // A name with a known final extension overrides the command's kind, and the call returns the
    // kind it read.
    EXPECT_EQ(import_cell_file(good, CellFileKind::ics), CellFileKind::cry);
    EXPECT_EQ(crystal.work_title, "");
    EXPECT_EQ(crystal.cell, (TCell{4, 4, 4, 90, 90, 90}));
    EXPECT_EQ(crystal.cell_file_name, good);
}

// The final extension of the name, in any case, chooses the reader; a name without a known
// one is read as the import command's format. An extension inside the name says nothing.
TEST_F(CellFileImport, TheReaderFollowsTheName) {
    crystal.cell_file_name = "before.cry";
    const std::string ics = "TITL Si\r\nCELL a=5.4309(1) b=5.4309(1) c=5.4309(1) A=90. B=90. G=90.\r\nSGR  F d -3 m S (227)\r\n";
    const std::string cry = "Zn\r\nHEXA\r\nP63MC\r\n3.25 3.25 5.2 90 90 120\r\n";
    // text is a reference, which binds to the two strings that outlive the array.
    const struct {
        const std::string& text;
        const char* name;
        CellFileKind command, read_as;
    } cases[] = {
        {ics, "si.cry.ics", CellFileKind::cry, CellFileKind::ics},
        {ics, "SI.ICS", CellFileKind::cry, CellFileKind::ics},
        {ics, "si.txt", CellFileKind::ics, CellFileKind::ics},
        {cry, "zn.ics.cry", CellFileKind::ics, CellFileKind::cry},
        {cry, "ZN.Cry", CellFileKind::ics, CellFileKind::cry},
        {cry, "zn.ics.old", CellFileKind::cry, CellFileKind::cry},
        {cry, "zn", CellFileKind::cry, CellFileKind::cry},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        crystal.cell = {};
        const std::string name = save(c.text, c.name);
        EXPECT_EQ(import_cell_file(name, c.command), c.read_as);
        // The expected cell depends only on the kind actually read.
        EXPECT_EQ(crystal.cell, c.read_as == CellFileKind::ics ? (TCell{5.4309, 5.4309, 5.4309, 90, 90, 90})
                                                                : (TCell{3.25, 3.25, 5.2, 90, 90, 120}));
        EXPECT_EQ(crystal.cell_file_name, name);
    }
    EXPECT_TRUE(hooks.errors.empty());

    // an ".ics" that gives no cell: said, and nothing changes (neither its title nor its symbol
    // is taken with the cell of the file before)
    const TCrystal before = crystal;
    // The cases are an empty file, blank lines, TITL and SGR without CELL, and a CELL that comes
    // after SGR. All four get the same refusal.
    for (const char* no_cell : {"", " \r\n\r\n", "TITL Sodium chloride\r\nSGR  F m -3 m (225)\r\n",
                                "TITL NaCl\r\nSGR  F m -3 m (225)\r\nCELL a=5.64 b=5.64 c=5.64 A=90 B=90 G=90\r\n"}) {
        SCOPED_TRACE(no_cell);
        hooks.errors.clear();
        EXPECT_FALSE(import_cell_file(save(no_cell, "e.ics"), CellFileKind::cry));
        EXPECT_EQ(hooks.errors, std::vector<std::string>{"No cell found in e.ics: it needs a CELL record before its SGR record."});
        EXPECT_TRUE(crystal == before);
    }
    hooks.errors.clear();
    // Missing files give one error each and change nothing.
    EXPECT_FALSE(import_cell_file((dir / "missing.ics").string(), CellFileKind::ics));
    EXPECT_FALSE(import_cell_file((dir / "missing.cry").string(), CellFileKind::cry));
    EXPECT_EQ(hooks.errors.size(), 2u);
    EXPECT_TRUE(crystal == before);
}

// The writer puts the title, the system and the group on their own lines, then six numbers in
// fields of 10 with 4 decimals, each line ending in CR LF.
TEST_F(CellFileImport, WriterLayoutAndRoundTrip) {
    TCrystal c;
    c.work_title = "Silicon NIST 640c";
    c.system_code = "CUBI";
    c.space_group = "FD-3M";
    c.cell = {5.4309, 5.4309, 5.4309, 90, 90, 90};
    EXPECT_EQ(cell_file_text(c), "Silicon NIST 640c\r\nCUBI\r\nFD-3M\r\n"
                                 "    5.4309    5.4309    5.4309   90.0000   90.0000   90.0000\r\n");

    // values that fill a whole field stay apart; a long title stays whole
    c.work_title = std::string(5000, 'T');
    c.system_code = "TRIC";
    c.space_group = "No ext.";
    // 12345.6789 and -1234.5000 take all 10 characters of a field, yet the expected text still
    // shows a space before each. 9.87654 is written rounded to 9.8765.
    c.cell = {12345.6789, 9.87654, 0.5, -1234.5, 100.25, 120};
    const std::string text = cell_file_text(c);
    EXPECT_NE(text.find(" 12345.6789    9.8765    0.5000 -1234.5000  100.2500  120.0000\r\n"), std::string::npos);

    // Reading back gives the written, rounded values, so b returns as 9.8765 and not 9.87654. The
    // 5000-character title survives whole.
    ASSERT_TRUE(load(read_cell_file, save(text, "w.cry")));
    EXPECT_EQ(crystal.work_title, c.work_title);
    EXPECT_EQ(crystal.system_code, "TRIC");
    EXPECT_EQ(crystal.space_group, "No ext.");
    EXPECT_EQ(crystal.cell, (TCell{12345.6789, 9.8765, 0.5, -1234.5, 100.25, 120}));
}

}  // namespace
}  // namespace torvan::test
