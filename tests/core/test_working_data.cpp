/*
 * Tests the shared working data: 1-based fixed-size lists that throw RangeError outside their
 * bounds, text capped to its capacity, the reset to start-up state, the fields each Erase command
 * clears, and the anode wavelength table with its lookups. The Erase test fills every group with
 * non-reset values and takes a snapshot of the whole TWorkingData. It then runs one command and
 * checks a table of fields. Finally it copies those fields back from the snapshot, so a
 * whole-struct comparison catches any change outside the table. Tests that touch the globals use
 * CoreTest, so each one starts from reset_working_data.
 */
#include <filesystem>

#include "number_text.h"
#include "test_support.h"
#include "working_data.h"

namespace torvan {
namespace {

using test::CoreTest;

TEST(List1, IsOneBasedAndRefusesIndicesOutsideItsBounds) {
    // Valid indices are 1 to 3; index 0 and index 4 are both refused, through operator[] and
    // through at alike.
    List1<int, 3> l;
    l[1] = 10;
    l[3] = 30;
    EXPECT_EQ(l.at(1), 10);
    EXPECT_EQ(l[3], 30);
    EXPECT_THROW(l[0], RangeError);
    EXPECT_THROW(l[4], RangeError);
    EXPECT_THROW(l.at(-1), RangeError);
}

TEST(ShortText, CutsToItsCapacity) {
    // The first two characters are kept and the rest are dropped, with no error.
    ShortText<2> code = "Cuivre";
    EXPECT_EQ(code.str(), "Cu");
    ShortText<1> letter = "P21/c";
    EXPECT_EQ(letter.str(), "P");
}

TEST_F(CoreTest, ResetGivesTheStartUpState) {
    // One field is set in each group before the reset, so the test shows that every group is
    // cleared.
    peaks.peak_count = 7;
    work_values.angle_tolerance = 0.3;
    crystal.system_code = "CUBI";
    sg_conditions.cond_line_count = 2;
    dll_params[2] = 1.5f;
    refine_count = 3;
    reset_working_data();
    EXPECT_EQ(peaks.peak_count, 0);
    EXPECT_EQ(profile.profile_count, 0);
    EXPECT_EQ(calc_refl.calc_count, 0);
    EXPECT_EQ(selection.sel_count, 0);
    EXPECT_EQ(sg_conditions.cond_line_count, 0);
    EXPECT_EQ(dll_params[2], 0.0f);
    EXPECT_EQ(refine_count, 0);
    EXPECT_TRUE(crystal.system_code.empty());
    // What the windows' start sets.
    EXPECT_EQ(work_values.angle_tolerance, 0.1);
    EXPECT_EQ(refine_state.zero_model, 1);
    EXPECT_EQ(marks, (TMarks{-1, -1, -1}));
    EXPECT_EQ(work_values.start_dir, std::filesystem::current_path().string());
}

// A list of the working profile's size moves by a swap, and a copy is its own.
TEST(List1, LargeListsCopyDeepAndSwapWhole) {
    // These are lists of the working profile's size. A copy gets its own storage, and changing it
    // leaves the original as it was.
    List1<float, kMaxProfilePoints> a, b;
    a[1] = 1.0f;
    a[kMaxProfilePoints] = 2.0f;
    List1<float, kMaxProfilePoints> copy = a;
    copy[1] = 5.0f;
    EXPECT_EQ(a[1], 1.0f);
    const float* held = a.data();
    // The swap exchanges storage, so b's data pointer becomes a's old one; a takes b's zeroed
    // contents.
    a.swap(b);
    EXPECT_EQ(b.data(), held);
    EXPECT_EQ(b[kMaxProfilePoints], 2.0f);
    EXPECT_EQ(a[kMaxProfilePoints], 0.0f);
    List1<float, kMaxProfilePoints> moved = std::move(b);
    EXPECT_EQ(moved.data(), held);
    // A moved-from list holds no storage, so indexing it throws. Assigning to it gives it storage
    // again.
    EXPECT_THROW(b[1], RangeError);  // a list handed over holds nothing
    b = moved;
    EXPECT_EQ(b[kMaxProfilePoints], 2.0f);
}

// One value per field, none of them a reset value, in every group the Erase commands touch.
void fill_sentinels() {
    // The reset comes first, so fields outside the table hold start-up values that are the same in
    // every round.
    reset_working_data();
    peaks.peak_count = profile.profile_count = 5;
    calc_refl.calc_count = 5;
    selection.sel_count = 5;
    // In the order the table reads them back, the values are angle_min 10, angle_max 20,
    // full_angle_min 5, full_angle_max 90 and work_lambda 1.54.
    work_values = {"/start", 10, 20, 5, 90, 1.54, 0.1};
    peaks.peak_lambda = peaks.peak_lambda1 = peaks.peak_lambda2 = 1.5;
    peaks.peak_ratio = 0.5;
    profile.profile_lambda = profile.profile_lambda1 = profile.profile_lambda2 = 1.5;
    profile.profile_ratio = 0.5;
    peaks.peak_anode = "Cu";
    profile.profile_anode = "Co";
    peaks.peak_file_name = "a.dif";
    profile.profile_file_name = "a.raw";
    crystal.cell_file_name = "a.cry";
    crystal.cell = {4, 4, 4, 90, 90, 90};
    crystal.system_code = "CUBI";
    crystal.space_group = "FM-3M";
    // List contents are not in the table. The whole-struct comparison still catches an Erase that
    // clears them.
    peaks.peak_angle[1] = 33.3;
    profile.profile_angle[1] = 12.5f;
}

// Numbers are printed with two decimals, so counts read back as "5.00" and "0.00".
std::string text(double v) { return format_fixed(v, 0, 2); }
std::string text(const std::string& v) { return v; }
std::string text(const ShortText<2>& v) { return v.str(); }

// A field of the working data: its value as text, and a copy of it from one state to another.
#define FIELD(f)                                                      \
    #f, [](const TWorkingData& d) { return text(d.f); },              \
        [](TWorkingData& to, const TWorkingData& from) { to.f = from.f; }

// value reads the field as text and copy restores it from another state. after is indexed in the
// order of the erase array.
struct FieldRow {
    const char* name;
    std::string (*value)(const TWorkingData&);
    void (*copy)(TWorkingData&, const TWorkingData&);
    // The field's value after Erase > All, Peak data, Profile and Cell parameters.
    const char* after[4];
};

TEST_F(CoreTest, EraseCommandsResetExactlyTheirFields) {
    // This order must match the after columns and the command names. Erase All leaves both ratios
    // at 0.50 and the cell, system code and space group as they were.
    void (*const erase[4])() = {erase_all_data, erase_peak_data, erase_profile_data, erase_cell_data};
    const FieldRow rows[] = {
        //                                          All      Peak     Profile  Cell
        {FIELD(peaks.peak_count),                 {"0.00",  "0.00",  "5.00",  "5.00"}},
        {FIELD(profile.profile_count),            {"0.00",  "5.00",  "0.00",  "5.00"}},
        {FIELD(calc_refl.calc_count),             {"0.00",  "5.00",  "5.00",  "0.00"}},
        {FIELD(selection.sel_count),              {"0.00",  "0.00",  "5.00",  "0.00"}},
        {FIELD(work_values.work_lambda),          {"0.00",  "1.54",  "1.54",  "1.54"}},
        {FIELD(work_values.angle_min),            {"0.00",  "10.00", "10.00", "10.00"}},
        {FIELD(work_values.angle_max),            {"0.00",  "20.00", "20.00", "20.00"}},
        {FIELD(work_values.full_angle_min),       {"0.00",  "5.00",  "5.00",  "5.00"}},
        {FIELD(work_values.full_angle_max),       {"0.00",  "90.00", "90.00", "90.00"}},
        {FIELD(peaks.peak_lambda),                {"0.00",  "0.00",  "1.50",  "1.50"}},
        {FIELD(peaks.peak_lambda1),               {"0.00",  "0.00",  "1.50",  "1.50"}},
        {FIELD(peaks.peak_lambda2),               {"0.00",  "0.00",  "1.50",  "1.50"}},
        {FIELD(peaks.peak_ratio),                 {"0.50",  "0.00",  "0.50",  "0.50"}},
        {FIELD(profile.profile_lambda),           {"0.00",  "1.50",  "0.00",  "1.50"}},
        {FIELD(profile.profile_lambda1),          {"0.00",  "1.50",  "0.00",  "1.50"}},
        {FIELD(profile.profile_lambda2),          {"0.00",  "1.50",  "0.00",  "1.50"}},
        {FIELD(profile.profile_ratio),            {"0.50",  "0.50",  "0.00",  "0.50"}},
        {FIELD(peaks.peak_anode),                 {"",      "",      "Cu",    "Cu"}},
        {FIELD(profile.profile_anode),            {"",      "Co",    "",      "Co"}},
        {FIELD(peaks.peak_file_name),             {"",      "",      "a.dif", "a.dif"}},
        {FIELD(profile.profile_file_name),        {"",      "a.raw", "",      "a.raw"}},
        {FIELD(crystal.cell_file_name),           {"",      "a.cry", "a.cry", ""}},
        {FIELD(crystal.cell.a),                   {"4.00",  "4.00",  "4.00",  "4.00"}},
        {FIELD(crystal.system_code),              {"CUBI",  "CUBI",  "CUBI",  "CUBI"}},
        {FIELD(crystal.space_group),              {"FM-3M", "FM-3M", "FM-3M", "FM-3M"}},
    };
    const char* commands[] = {"All", "Peak data", "Profile", "Cell parameters"};
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(commands[c]);
        fill_sentinels();
        // The snapshot holds the whole working data, list contents included.
        const TWorkingData filled = working_data;
        erase[c]();
        for (const FieldRow& r : rows) EXPECT_EQ(r.value(working_data), r.after[c]) << r.name;
        // Nothing outside the table changes, the contents of the lists included.
        TWorkingData rest = working_data;
        // Only the tabled fields are copied back from the snapshot. Any other change then makes
        // rest differ from filled.
        for (const FieldRow& r : rows) r.copy(rest, filled);
        EXPECT_TRUE(rest == filled);
    }
}

#undef FIELD

TEST(AnodeTable, HoldsThePublishedWavelengths) {
    struct Row { const char* code; double k1, k2, mean; };
    const Row want[] = {
        {"Mo", 0.7093, 0.71359, 0.7107},   {"Cu", 1.54056, 1.54439, 1.5418},
        {"Co", 1.78897, 1.79285, 1.7902},  {"Fe", 1.93604, 1.93998, 1.93735},
        {"Cr", 2.2897, 2.29361, 2.2909},
    };
    // Rows run from 1 to 5. Checked for Cu: (2 x 1.54056 + 1.54439) / 3 = 1.541837, within 1.5e-4
    // of the table's 1.5418.
    for (int i = 1; i <= 5; ++i) {
        const auto& r = anode_row(i);
        const Row& w = want[i - 1];
        EXPECT_EQ(r.code, w.code);
        EXPECT_EQ(r.kalpha1, w.k1);
        EXPECT_EQ(r.kalpha2, w.k2);
        EXPECT_EQ(r.kalpha_mean, w.mean);
        // The mean K-alpha lies between K-alpha1 and K-alpha2, nearer K-alpha1 (2:1 weighting).
        EXPECT_GT(r.kalpha_mean, r.kalpha1);
        EXPECT_LT(r.kalpha_mean, r.kalpha2);
        EXPECT_NEAR(r.kalpha_mean, (2 * r.kalpha1 + r.kalpha2) / 3, 1.5e-4) << w.code;
    }
    // Rows 0 and 6 lie outside 1 to 5 and throw RangeError.
    EXPECT_THROW(anode_row(0), RangeError);
    EXPECT_THROW(anode_row(6), RangeError);
}

TEST(AnodeTable, LooksUpByCodeAndByMeanWavelength) {
    ASSERT_NE(find_anode_by_code("Fe"), nullptr);
    EXPECT_EQ(find_anode_by_code("Fe")->kalpha2, 1.93998);
    // An unknown code gives nullptr rather than a row.
    EXPECT_EQ(find_anode_by_code("?"), nullptr);
    EXPECT_EQ(find_anode_by_code("Xx"), nullptr);
    // The lookup is tolerance based: 1.5406 lies 0.0012 from Cu's 1.5418, so it is found within
    // 0.01 but not within 0.001. The value 1.9374 lies 0.00005 from Fe's 1.93735.
    ASSERT_NE(find_anode_by_mean(1.5406, 0.01), nullptr);
    EXPECT_EQ(find_anode_by_mean(1.5406, 0.01)->code, "Cu");
    EXPECT_EQ(find_anode_by_mean(1.5406, 0.001), nullptr);
    EXPECT_EQ(find_anode_by_mean(1.9374, 0.001)->code, "Fe");
}

}  // namespace
}  // namespace torvan
