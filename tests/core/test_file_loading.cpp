// Loading peaks and profiles: completing a radiation from the anode table, the kind of a file
// from its name, and the steps that take a read file into the working data or leave it as it was.
#include <gtest/gtest.h>

#include <string>

#include "errors.h"
#include "file_loading.h"
#include "previous_peaks.h"
#include "test_support.h"

namespace torvan::test {
namespace {

constexpr double kCu1 = 1.54056, kCu2 = 1.54439;

struct RadiationCase {
    const char* name;
    RadiationRecord given;
    double tolerance;
    RadiationRecord expected;
};

class CompleteRadiation : public ::testing::TestWithParam<RadiationCase> {};

TEST_P(CompleteRadiation, FillsWhatTheRecordLacks) {
    RadiationRecord r = GetParam().given;
    complete_radiation(r, GetParam().tolerance);
    const RadiationRecord& e = GetParam().expected;
    EXPECT_EQ(r.anode, e.anode);
    EXPECT_DOUBLE_EQ(r.radiation.lambda, e.radiation.lambda);
    EXPECT_DOUBLE_EQ(r.radiation.lambda1, e.radiation.lambda1);
    EXPECT_DOUBLE_EQ(r.radiation.lambda2, e.radiation.lambda2);
    EXPECT_DOUBLE_EQ(r.radiation.ratio, e.radiation.ratio);
}

// Means by hand: (K-alpha1 + ratio x K-alpha2) / (1 + ratio).
INSTANTIATE_TEST_SUITE_P(
    Cases, CompleteRadiation,
    ::testing::Values(
        // Only a lower-case anode code: the table's wavelengths, ratio 0.5, the code as given.
        RadiationCase{"code_only", {"cu", {}}, 0.005, {"cu", {(kCu1 + 0.5 * kCu2) / 1.5, kCu1, kCu2, 0.5}}},
        // K-alpha2 missing: both from the table, over the K-alpha1 of the file.
        RadiationCase{"alpha2_missing", {"Mo", {0, 0.70, 0, 0}}, 0.005,
                      {"Mo", {(0.7093 + 0.5 * 0.71359) / 1.5, 0.7093, 0.71359, 0.5}}},
        // A ratio of the file stays.
        RadiationCase{"ratio_kept", {"Cu", {0, 0, 0, 0.45}}, 0.005,
                      {"Cu", {(kCu1 + 0.45 * kCu2) / 1.45, kCu1, kCu2, 0.45}}},
        // A mean without code 0.003 from Cu's 1.5418 names Cu at either tolerance...
        RadiationCase{"mean_near_cu", {"", {1.5448, 0, 0, 0}}, 0.005, {"Cu", {1.5448, 0, 0, 0.5}}},
        // ...one 0.007 from it names Cu for a profile only.
        RadiationCase{"mean_0007_peaks", {"", {1.5488, 0, 0, 0}}, 0.005, {"?", {1.5488, 0, 0, 0.5}}},
        RadiationCase{"mean_0007_profile", {"?", {1.5488, 0, 0, 0}}, 0.01, {"Cu", {1.5488, 0, 0, 0.5}}},
        // "Xx" (another source) is never looked up.
        RadiationCase{"other_source", {"Xx", {1.5418, 0, 0, 0}}, 0.01, {"Xx", {1.5418, 0, 0, 0.5}}},
        // Both K-alphas without ratio: the mean is computed before the ratio defaults.
        RadiationCase{"mean_before_ratio", {"", {0, 1.5, 1.6, 0}}, 0.01, {"?", {1.5, 1.5, 1.6, 0.5}}},
        // The code is compared as stored and trimmed afterwards.
        RadiationCase{"padded_code", {" Cu ", {0, 0, 0, 0}}, 0.01, {"Cu", {0, 0, 0, 0.5}}},
        RadiationCase{"nothing", {"", {}}, 0.01, {"?", {0, 0, 0, 0.5}}},
        // A ratio that is not positive is none, completed as a ratio of 0 is: with the
        // anode's wavelengths, or the mean taken from K-alpha1 alone.
        RadiationCase{"negative_ratio_anode", {"Cu", {0, 0, 0, -0.5}}, 0.005,
                      {"Cu", {(kCu1 + 0.5 * kCu2) / 1.5, kCu1, kCu2, 0.5}}},
        RadiationCase{"negative_ratio_alphas", {"", {0, 1.5, 1.6, -0.3}}, 0.01, {"?", {1.5, 1.5, 1.6, 0.5}}},
        RadiationCase{"ratio_minus_one", {"", {0, 1.5, 1.6, -1}}, 0.01, {"?", {1.5, 1.5, 1.6, 0.5}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct KindCase {
    const char* path;
    int menu_kind;
    int peak_kind;
    int profile_kind;
};

// The final extension of the name, in any case, names the format; a name without a known
// one keeps the menu item's kind. Extensions inside the name, or of a folder, say nothing.
TEST(KindFromName, TheFinalExtensionDecides) {
    const KindCase cases[] = {
        {"/d/x.dif", 2, 1, 2},
        {"/d/x.DIF", 3, 1, 3},
        {"/d/x.Dif", 2, 1, 2},
        {"/d/x.di", 1, 4, 1},
        {"/d/x.DI", 1, 4, 1},
        {"/d/x.TXT", 1, 2, 1},
        {"/d/x.dat", 1, 3, 2},
        {"/d/x.RAW", 2, 2, 1},
        {"/d/x.raw", 3, 3, 1},
        {"/d/x.Rd", 1, 1, 4},
        {"/d/x.cpi", 1, 1, 3},
        {"/d/a.dat.raw", 1, 1, 1},        // a Bruker RAW, not a Rietveld .dat
        {"/d/quartz.data.dif", 3, 1, 3},  // a Bruker .dif, not a WINFIT .dat
        {"/d/x.dif.di", 1, 4, 1},
        {"/d/x.dif.bak", 2, 2, 2},
        {"/d/x.prn", 3, 3, 3},            // written, never read
        {"/d/run.dat/x.dif", 2, 1, 2},
        {"/d/x.raw/y.cpi", 1, 1, 3},
        {"/d/x.raw/y", 4, 4, 4},
        {"/d/.raw", 2, 2, 2},             // a hidden file's name, no extension
        {"noext", 3, 3, 3},
    };
    for (const KindCase& c : cases) {
        EXPECT_EQ(peak_kind_from_name(c.path, c.menu_kind), c.peak_kind) << c.path;
        EXPECT_EQ(profile_kind_from_name(c.path, c.menu_kind), c.profile_kind) << c.path;
    }
}

TEST(MenuKinds, AreTheDialogFilterRows) {
    const char* peak_rows[] = {"dif", "xfit", "winfit", "di"};
    const char* profile_rows[] = {"raw", "rietveld", "cpi", "rd"};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(peak_file_format(k).name, peak_rows[k - 1]);
        EXPECT_EQ(profile_file_format(k).name, profile_rows[k - 1]);
        EXPECT_EQ(peak_kind_needs_radiation(k), k == 2 || k == 3);
    }
    EXPECT_THROW(peak_file_format(0), RangeError);
    EXPECT_THROW(profile_file_format(5), RangeError);
}

TEST(WavelengthAgrees, UpToAndIncluding001) {
    EXPECT_TRUE(wavelength_agrees(0, 0.7107));       // nothing else loaded
    EXPECT_TRUE(wavelength_agrees(1.5418, 1.5509));
    EXPECT_TRUE(wavelength_agrees(1.5418, 1.5518));  // exactly 0.01 in decimals
    EXPECT_TRUE(wavelength_agrees(1.5418, 1.5318));
    EXPECT_FALSE(wavelength_agrees(1.5418, 1.5519));
    EXPECT_FALSE(wavelength_agrees(1.5418, 1.5317));
}

// --- taking a read file into the working data ---

PeakFileData dif_peaks(const char* anode, Radiation r) {
    PeakFileData f;
    f.angle = {-1.0, 30.0, 25.0};
    f.intensity = {10.0, 100.0, 50.0};
    f.angle_min = -3.0;
    f.angle_max = 27.0;
    f.int_max = 2000;
    f.int_scale = 20;
    f.title = "new title";
    f.anode = anode;
    f.radiation = r;
    return f;
}

ProfileData profile_read(const char* anode, double lambda) {
    ProfileData p;
    p.title = "pattern";
    p.anode = anode;
    p.radiation.lambda = lambda;
    p.count = 3;
    for (int i = 1; i <= 3; ++i) {
        p.angle[i] = static_cast<float>(10 + i);
        p.intensity[i] = static_cast<float>(i * 30);
    }
    p.angle_min = 11;
    p.angle_max = 13;
    return p;
}

void load_profile(double lambda) {
    profile.profile_file_name = "/d/old.raw";
    profile.profile_count = 100;
    profile.profile_lambda = lambda;
    work_values.work_lambda = lambda;
    work_values.angle_min = work_values.full_angle_min = 5;
    work_values.angle_max = work_values.full_angle_max = 80;
}

class TakeFile : public CoreTest {};

TEST_F(TakeFile, PeaksWithoutProfileAdoptTheirWavelengthAndRange) {
    selection.sel_count = 3;
    peak_type[2] = 4;
    peak_search_state.satellite_state = 2;
    ASSERT_EQ(take_peak_file(dif_peaks("Co", {}), "/d/p.dif", 1, nullptr), Taken::adopted);
    EXPECT_TRUE(hooks.errors.empty());
    EXPECT_EQ(peaks.peak_count, 3);
    EXPECT_EQ(peaks.peak_anode.str(), "Co");
    EXPECT_DOUBLE_EQ(peaks.peak_lambda, (1.78897 + 0.5 * 1.79285) / 1.5);
    EXPECT_DOUBLE_EQ(work_values.work_lambda, peaks.peak_lambda);
    EXPECT_EQ(work_values.angle_min, 0.0);  // a negative low angle is shown from 0...
    EXPECT_EQ(work_values.full_angle_min, -3.0);  // ...and still generated from
    EXPECT_EQ(work_values.angle_max, 27.0);
    EXPECT_EQ(work_values.full_angle_max, 27.0);
    EXPECT_EQ(peaks.peak_file_name, "/d/p.dif");
    EXPECT_EQ(peaks.peak_file_kind, 1);
    EXPECT_EQ(peaks.peak_int_scale, 20.0);
    EXPECT_EQ(selection.sel_count, 0);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(peak_type[i], 1);
    EXPECT_EQ(peak_search_state.satellite_state, 0);
}

TEST_F(TakeFile, PeaksCloseToTheProfileJoinIt) {
    load_profile(1.5418);
    const TWorkValues before = work_values;
    // Within 0.01 of the profile: the working values stay the profile's.
    ASSERT_EQ(take_peak_file(dif_peaks("", {1.5500, 0, 0, 0}), "/d/p.dif", 1, nullptr), Taken::joined);
    EXPECT_EQ(work_values, before);
    EXPECT_EQ(peaks.peak_anode.str(), "?");  // 0.0082 from Cu: too far at the peaks' 0.005
}

TEST_F(TakeFile, MismatchOrRefusalChangesNothing) {
    load_profile(1.5418);
    load_previous_peak_list("/d/old.dif");
    selection.sel_count = 2;
    const TWorkingData before = working_data;
    EXPECT_EQ(take_peak_file(dif_peaks("Co", {}), "/d/p.dif", 1, nullptr), Taken::nothing);
    EXPECT_EQ(take_peak_file(Refusal{"Unknown file type!"}, "/d/p.dif", 1, nullptr), Taken::nothing);
    ProfileData p = profile_read("Mo", 0.7107);
    peaks.peak_lambda = 1.5418;
    const TWorkingData with_cu_peaks = working_data;
    EXPECT_EQ(take_profile(p, "/d/new.raw", nullptr, false), Taken::nothing);
    EXPECT_EQ(working_data, with_cu_peaks);
    peaks.peak_lambda = before.peaks.peak_lambda;
    EXPECT_EQ(working_data, before);
    EXPECT_EQ(hooks.errors, (std::vector<std::string>{kWavelengthDiffers, "Unknown file type!", kWavelengthDiffers}));
}

// Finite wavelengths whose mean is not: (1e308 + 1e308 x 1e308) / (1e308 + 1) overflows.
// The file is refused and nothing the user had changes.
TEST_F(TakeFile, RadiationWithoutAMeanIsRefused) {
    load_previous_peak_list("/d/old.dif");
    const TWorkingData before = working_data;
    const Radiation bad[] = {{0, 1e308, 1e308, 1e308}, {0, 1e308, 1e308, 1e300}};
    for (const Radiation& r : bad) {
        EXPECT_EQ(take_peak_file(dif_peaks("", r), "/d/p.dif", 1, nullptr), Taken::nothing);
        ProfileData p = profile_read("", 0);
        p.radiation = r;
        EXPECT_EQ(take_profile(p, "/d/p.raw", nullptr, true), Taken::nothing);
        const RadiationRecord typed{"", r};
        EXPECT_EQ(take_peak_file(dif_peaks("", {}), "/d/p.txt", 2, &typed), Taken::nothing);
    }
    EXPECT_EQ(working_data, before);
    EXPECT_EQ(hooks.errors, std::vector<std::string>(6, kNoMeanWavelength));
}

TEST_F(TakeFile, RadiationGivenForAFileWithoutOne) {
    PeakFileData xfit = dif_peaks("", {});
    xfit.anode.reset();
    xfit.radiation.reset();
    xfit.title.clear();
    peaks.peak_title = "of another file";
    const RadiationRecord other{"Xx", {1.0, 0, 0, 0.5}};
    ASSERT_EQ(take_peak_file(xfit, "/d/p.txt", 2, &other), Taken::adopted);
    EXPECT_EQ(peaks.peak_anode.str(), "Xx");
    EXPECT_EQ(peaks.peak_lambda, 1.0);
    EXPECT_EQ(peaks.peak_lambda1, 0.0);
    EXPECT_EQ(peaks.peak_ratio, 0.5);
    EXPECT_EQ(peaks.peak_title, "");
    EXPECT_EQ(work_values.work_lambda, 1.0);
}

TEST_F(TakeFile, ProfileWithoutPeaksAdoptsAndGivenRadiationStands) {
    ProfileData cpi = profile_read("Cu", 0);
    cpi.anode_row = &anode_table[1];
    // The user says Mo with no selection made: no K-alphas, ratio 1.
    const RadiationRecord given{"?", {0.7107, 0, 0, 1.0}};
    ASSERT_EQ(take_profile(cpi, "/d/p.cpi", &given, false), Taken::adopted);
    EXPECT_EQ(profile.profile_anode.str(), "Mo");
    EXPECT_EQ(profile.profile_lambda1, 0.0);  // not the CPI file's Cu row
    EXPECT_EQ(profile.profile_ratio, 1.0);
    EXPECT_EQ(profile.profile_file_name, "/d/p.cpi");
    EXPECT_EQ(profile.profile_count, 3);
    EXPECT_EQ(work_values.work_lambda, 0.7107);
    EXPECT_EQ(work_values.angle_min, 11.0);
    EXPECT_EQ(work_values.full_angle_max, 13.0);
}

TEST_F(TakeFile, ProfileReplacingPeaksIsNotCheckedAgainstThem) {
    load_previous_peak_list("/d/old.dif");  // Mo
    ProfileData p = profile_read("Cu", 1.5418);
    ASSERT_EQ(take_profile(p, "/d/p.dat", nullptr, true), Taken::adopted);
    EXPECT_EQ(peaks.peak_count, 0);
    EXPECT_EQ(peaks.peak_lambda, 0.0);
    EXPECT_EQ(work_values.work_lambda, 1.5418);
}

// A list that is gone is no reason to refuse the next load.
TEST_F(TakeFile, EmptiedDataIsNotComparedWith) {
    load_profile(1.5418);
    forget_profile();
    EXPECT_EQ(take_peak_file(dif_peaks("Mo", {}), "/d/p.dif", 1, nullptr), Taken::adopted);

    forget_peak_list();
    ProfileData p = profile_read("Cu", 1.5418);
    EXPECT_EQ(take_profile(p, "/d/p.raw", nullptr, false), Taken::adopted);

    // The Diagram's Delete keeps the points but nothing is drawn: the profile is gone too.
    profile.profile_file_name.clear();
    EXPECT_EQ(take_peak_file(dif_peaks("Mo", {}), "/d/p.dif", 1, nullptr), Taken::adopted);
    EXPECT_TRUE(hooks.errors.empty());
}

}  // namespace
}  // namespace torvan::test
