#include <functional>

#include "test_support.h"
#include "working_data.h"

namespace torvan {
namespace {

using test::CoreTest;

TEST(List1, IsOneBasedAndRefusesIndicesOutsideItsBounds) {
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
    ShortText<2> code = "Cuivre";
    EXPECT_EQ(code.str(), "Cu");
    ShortText<1> letter = "P21/c";
    EXPECT_EQ(letter.str(), "P");
}

TEST_F(CoreTest, LoadTimeStateIsAllZero) {
    peaks.peak_count = 7;
    work_values.angle_tolerance = 0.3;
    crystal.system_code = "CUBI";
    reset_working_data();
    EXPECT_EQ(peaks.peak_count, 0);
    EXPECT_EQ(profile.profile_count, 0);
    EXPECT_EQ(calc_refl.calc_count, 0);
    EXPECT_EQ(selection.sel_count, 0);
    EXPECT_EQ(work_values.angle_tolerance, 0);
    EXPECT_TRUE(crystal.system_code.empty());
}

// Fills every field the Erase commands may touch, and the ones they must not.
void fill_sentinels() {
    peaks.peak_count = profile.profile_count = 5;
    calc_refl.calc_count = 5;
    selection.sel_count = 5;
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
    peaks.peak_angle[1] = 33.3;
    profile.profile_angle[1] = 12.5f;
}

struct EraseCase {
    const char* name;
    void (*erase)();
    std::function<void()> expected_changes;  // applied to a sentinel snapshot
};

TEST_F(CoreTest, EraseCommandsResetExactlyTheirGroups) {
    const EraseCase cases[] = {
        {"All", erase_all_data,
         [] {
             peaks.peak_count = profile.profile_count = 0;
             calc_refl.calc_count = 0;
             selection.sel_count = 0;
             work_values.work_lambda = 0;
             peaks.peak_lambda = peaks.peak_lambda1 = peaks.peak_lambda2 = 0;
             profile.profile_lambda = profile.profile_lambda1 = profile.profile_lambda2 = 0;
             work_values.angle_min = work_values.angle_max = 0;
             work_values.full_angle_min = work_values.full_angle_max = 0;
             profile.profile_anode.clear();
             peaks.peak_anode.clear();
             profile.profile_file_name.clear();
             peaks.peak_file_name.clear();
             crystal.cell_file_name.clear();
         }},
        {"Peak data", erase_peak_data,
         [] {
             peaks.peak_count = 0;
             peaks.peak_lambda = peaks.peak_lambda1 = peaks.peak_lambda2 = 0;
             peaks.peak_ratio = 0;
             selection.sel_count = 0;
             peaks.peak_anode.clear();
             peaks.peak_file_name.clear();
         }},
        {"Profile", erase_profile_data,
         [] {
             profile.profile_count = 0;
             profile.profile_lambda = profile.profile_lambda1 = profile.profile_lambda2 = 0;
             profile.profile_ratio = 0;
             profile.profile_anode.clear();
             profile.profile_file_name.clear();
         }},
        {"Cell parameters", erase_cell_data,
         [] {
             calc_refl.calc_count = 0;
             selection.sel_count = 0;
             crystal.cell_file_name.clear();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill_sentinels();
        c.expected_changes();
        const auto want_work = work_values;
        const auto want_crystal = crystal;
        const auto want_sel = selection;
        const auto want_calc = calc_refl;
        const auto want_profile = profile;
        const auto want_peaks = peaks;
        fill_sentinels();
        c.erase();
        EXPECT_EQ(work_values, want_work);
        EXPECT_EQ(crystal, want_crystal);
        EXPECT_EQ(selection, want_sel);
        EXPECT_EQ(calc_refl, want_calc);
        EXPECT_EQ(profile, want_profile);
        EXPECT_EQ(peaks, want_peaks);
        // The lists keep their contents; only the counts shrink.
        EXPECT_EQ(peaks.peak_angle[1], 33.3);
        EXPECT_EQ(profile.profile_angle[1], 12.5f);
    }
}

TEST(AnodeTable, HoldsThePublishedWavelengths) {
    struct Row { const char* code; double k1, k2, mean; };
    const Row want[] = {
        {"Mo", 0.7093, 0.71359, 0.7107},   {"Cu", 1.54056, 1.54439, 1.5418},
        {"Co", 1.78897, 1.79285, 1.7902},  {"Fe", 1.93604, 1.93998, 1.93735},
        {"Cr", 2.2897, 2.29361, 2.2909},
    };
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
    EXPECT_THROW(anode_row(0), RangeError);
    EXPECT_THROW(anode_row(6), RangeError);
}

TEST(AnodeTable, LooksUpByCodeAndByMeanWavelength) {
    ASSERT_NE(find_anode_by_code("Fe"), nullptr);
    EXPECT_EQ(find_anode_by_code("Fe")->kalpha2, 1.93998);
    EXPECT_EQ(find_anode_by_code("?"), nullptr);
    EXPECT_EQ(find_anode_by_code("Xx"), nullptr);
    ASSERT_NE(find_anode_by_mean(1.5406, 0.01), nullptr);
    EXPECT_EQ(find_anode_by_mean(1.5406, 0.01)->code, "Cu");
    EXPECT_EQ(find_anode_by_mean(1.5406, 0.001), nullptr);
    EXPECT_EQ(find_anode_by_mean(1.9374, 0.001)->code, "Fe");
}

}  // namespace
}  // namespace torvan
