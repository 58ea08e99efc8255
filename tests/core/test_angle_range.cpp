// A new angle range: range boxes, the reader chosen by the final extension, the crops, and
// the whole re-read and crop with its refusals, on hand-made data and on a real profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "angle_range.h"
#include "errors.h"
#include "peak_files.h"
#include "profile_files.h"
#include "profile_fixtures.h"
#include "test_support.h"
#include "working_data.h"

namespace torvan::test {
namespace {

class AngleRange : public CoreTest {
protected:
    TempDir dir;
};

void set_profile(std::initializer_list<float> angle, std::initializer_list<float> intensity) {
    int i = 0;
    for (float a : angle) profile.profile_angle[++i] = a;
    profile.profile_count = i;
    i = 0;
    for (float v : intensity) profile.profile_intensity[++i] = v;
}

std::vector<float> profile_angles() {
    return {profile.profile_angle.data(), profile.profile_angle.data() + profile.profile_count};
}
std::vector<float> profile_intensities() {
    return {profile.profile_intensity.data(), profile.profile_intensity.data() + profile.profile_count};
}

struct Peak {
    double angle, intensity;
    int32_t type;
};

void set_peaks(std::initializer_list<Peak> list) {
    int i = 0;
    for (const Peak& p : list) {
        ++i;
        peaks.peak_angle[i] = p.angle;
        peaks.peak_intensity[i] = p.intensity;
        peak_type[i] = p.type;
    }
    peaks.peak_count = i;
}

std::vector<double> peak_angles() {
    return {peaks.peak_angle.data(), peaks.peak_angle.data() + peaks.peak_count};
}
std::vector<int32_t> peak_types() { return {peak_type.data(), peak_type.data() + peaks.peak_count}; }

void set_range(double lo, double hi) {
    work_values.angle_min = lo;
    work_values.angle_max = hi;
}

// A .dif of these peaks, written by the program's own writer, becomes the loaded list.
void load_dif(const std::filesystem::path& path, std::initializer_list<Peak> list) {
    set_peaks(list);
    write_bruker_peaks(path);
    peaks.peak_file_name = path.string();
    ASSERT_TRUE(load(read_bruker_peaks, path));
}

TEST(RangeBox, ReadsNumbersInTheDisplayedUnit) {
    const struct {
        const char* text;
        bool theta;
        std::optional<double> two_theta;
    } cases[] = {
        {"  12.5", true, 25.0},  {"12.5", false, 12.5}, {"-3", true, -6.0}, {"", false, std::nullopt},
        {"   ", true, std::nullopt}, {"12,5", false, std::nullopt}, {"12.5x", true, std::nullopt},
        {"nan", false, std::nullopt}, {"1e308", false, 1e308}, {"1e308", true, std::nullopt},  // no 2-theta
    };
    for (const auto& c : cases) EXPECT_EQ(read_range_box(c.text, c.theta), c.two_theta) << '"' << c.text << '"';
}

TEST(RangeBox, ThetaLimitsShownWithTwoDecimalsReadBackUnchanged) {
    // The boxes show 2-theta 10.24 as theta "5.12": pressing the button without editing
    // gives the same limit back.
    EXPECT_EQ(read_range_box("    5.12", true), 10.24);
}

// The rule of opening: the final extension in any case, else the kind the file was opened as.
TEST(ReaderByExtension, TheFinalExtensionChoosesElseTheOpeningKind) {
    const struct {
        const char* name;
        int file_kind;
        ProfileReader profile_reader;
        PeakReader peak_reader;
    } cases[] = {
        {"a.dat.raw", 0, read_bruker_profile, nullptr},
        {"a.dat.raw", 2, read_bruker_profile, read_xfit_peaks},
        {"quartz.data.dif", 0, nullptr, read_bruker_peaks},
        {"d/x.dat/p.dif", 0, nullptr, read_bruker_peaks},
        {"p.dif.di", 0, nullptr, read_philips_peaks},
        {"s.rd", 0, read_philips_profile, nullptr},
        {"s.cpi", 0, read_cpi_profile, nullptr},
        {"s.dat", 0, read_rietveld_profile, read_winfit_peaks},
        {"s.txt", 0, nullptr, read_xfit_peaks},
        {"s.prn", 0, nullptr, nullptr},  // written, never read
        {"S.RAW", 0, read_bruker_profile, nullptr},
        {"S.DIF", 3, read_cpi_profile, read_bruker_peaks},
        {"scan.xy", 1, read_bruker_profile, read_bruker_peaks},
        {"scan.xy", 3, read_cpi_profile, read_winfit_peaks},
        {"raw", 4, read_philips_profile, read_philips_peaks},
        {"raw", 0, nullptr, nullptr},
        {"", 1, nullptr, nullptr},  // no file to read
    };
    for (const auto& c : cases) {
        EXPECT_EQ(profile_reader_for(c.name, c.file_kind), c.profile_reader) << c.name << " " << c.file_kind;
        EXPECT_EQ(peak_reader_for(c.name, c.file_kind), c.peak_reader) << c.name << " " << c.file_kind;
    }
}

// Five points whose raw counts ran from 100 to 1100: point i counts 100 + 10 x intensity.
void five_points() {
    set_profile({10, 11, 12, 13, 14}, {0, 50, 20, 40, 100});
    profile.profile_int_min = 100;
    profile.profile_int_max = 1100;
}

TEST_F(AngleRange, CropKeepsBothLimitsAndRescalesTheKeptTopTo100) {
    five_points();
    set_range(11, 13);
    EXPECT_EQ(crop_profile(), 3);
    EXPECT_EQ(profile_angles(), (std::vector<float>{11, 12, 13}));
    EXPECT_EQ(profile_intensities(), (std::vector<float>{100, 40, 80}));
    // Raw counts unchanged: point 12 counted 100 + 10 x 20 = 300 and still does.
    EXPECT_DOUBLE_EQ(profile.profile_int_max, 600.0);
    EXPECT_DOUBLE_EQ(profile.profile_int_min, 100.0);
    EXPECT_DOUBLE_EQ(profile.profile_int_min + profile.profile_intensity[2] * (profile.profile_int_max - 100) / 100,
                     300.0);
}

TEST_F(AngleRange, CropsThatKeepNothingOrNothingPositive) {
    const struct {
        const char* what;
        std::initializer_list<float> angle, intensity;
        double lo, hi;
        std::vector<float> kept, kept_intensity;
    } cases[] = {
        {"no point inside", {10, 11, 12}, {0, 50, 100}, 11.2, 11.8, {}, {}},
        {"reversed range", {10, 11, 12}, {0, 50, 100}, 12, 10, {}, {}},
        {"all kept points zero", {10, 11, 12}, {0, 0, 100}, 10, 11, {10, 11}, {0, 0}},
        // The scan stops at the first point above the range: a falling profile keeps nothing.
        {"falling angles", {14, 13, 12, 11}, {10, 20, 30, 100}, 11, 13, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        set_profile(c.angle, c.intensity);
        profile.profile_int_min = 100;
        profile.profile_int_max = 1100;
        set_range(c.lo, c.hi);
        EXPECT_EQ(crop_profile(), static_cast<int>(c.kept.size()));
        EXPECT_EQ(profile_angles(), c.kept);
        EXPECT_EQ(profile_intensities(), c.kept_intensity);
        EXPECT_EQ(profile.profile_int_max, 1100.0);
    }
}

TEST_F(AngleRange, PeakCropStopsAtTheFirstPeakAboveAndTypesMoveWithTheirPeaks) {
    set_peaks({{30, 10, 2}, {50, 20, 3}, {20, 30, 4}, {40, 40, 5}});
    set_range(25, 45);
    EXPECT_EQ(crop_peaks(), 1);
    EXPECT_EQ(peak_angles(), std::vector<double>{30});
    EXPECT_EQ(peak_types(), std::vector<int32_t>{2});

    set_peaks({{20, 10, 2}, {25, 20, 3}, {40, 30, 4}, {45, 40, 5}, {46, 50, 1}});
    EXPECT_EQ(crop_peaks(), 3);
    EXPECT_EQ(peak_angles(), (std::vector<double>{25, 40, 45}));
    EXPECT_EQ(peak_types(), (std::vector<int32_t>{3, 4, 5}));
    EXPECT_EQ(peaks.peak_intensity[1], 20.0);
}

TEST_F(AngleRange, RefusedRangesChangeNothing) {
    five_points();
    set_peaks({{11, 10, 1}, {13.5, 20, 1}});
    set_range(10, 14);
    const struct {
        const char* what;
        NewRange range;
        const char* message;
    } cases[] = {
        {"low limit above high", {13, 11}, range_msg::kNotIncreasing},
        {"equal limits", {12, 12}, range_msg::kNotIncreasing},
        {"no profile point", {14.5, 20}, range_msg::kNoProfilePoint},
        {"no peak", {11.5, 13.2}, range_msg::kNoPeak},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = std::make_unique<TWorkingData>(working_data);
        EXPECT_EQ(message_of(apply_new_range(c.range)), std::optional<std::string>(c.message));
        EXPECT_TRUE(working_data == *before);
    }
    NewRange capped{10, 14};
    capped.max_profile_points = 4;
    const auto before = std::make_unique<TWorkingData>(working_data);
    EXPECT_EQ(message_of(apply_new_range(capped)), "More than 4 points of the pattern lie in this angle range!");
    EXPECT_TRUE(working_data == *before);
    EXPECT_TRUE(hooks.errors.empty());
}

TEST_F(AngleRange, DataInMemoryAreCroppedWhenTheirFilesCannotBeRead) {
    five_points();
    profile.profile_file_name = (dir / "gone.raw").string();
    set_peaks({{11, 10, 1}, {13.5, 20, 1}});
    EXPECT_EQ(apply_new_range({10.5, 13.2}), std::nullopt);
    ASSERT_EQ(hooks.errors.size(), 1u);  // the profile's file: the peaks were never the file's
    EXPECT_EQ(profile_angles(), (std::vector<float>{11, 12, 13}));
    EXPECT_EQ(peak_angles(), std::vector<double>{11});
    EXPECT_EQ(work_values.full_angle_min, 10.5);
    EXPECT_EQ(work_values.full_angle_max, 13.2);
}

TEST_F(AngleRange, PeaksAreReadAgainOnlyWhileTheListIsTheFiles) {
    work_values.work_lambda = 1.5406;
    load_dif(dir / "p.dif", {{20, 100, 1}, {30, 50, 1}, {40, 25, 1}});
    ASSERT_TRUE(peaks_are_file());
    peaks.peak_lambda = 1.5406;  // completed at loading: the file (DIF2) gives no mean

    EXPECT_EQ(apply_new_range({25, 45}), std::nullopt);
    EXPECT_EQ(peak_angles(), (std::vector<double>{30, 40}));
    EXPECT_EQ(apply_new_range({10, 50}), std::nullopt);  // read again: 20 is back
    EXPECT_EQ(peak_angles(), (std::vector<double>{20, 30, 40}));
    EXPECT_EQ(peaks.peak_lambda, 1.5406);

    // Sorting is no edit; a deleted peak is, and stays deleted.
    std::swap(peaks.peak_angle[1], peaks.peak_angle[3]);
    std::swap(peaks.peak_intensity[1], peaks.peak_intensity[3]);
    EXPECT_TRUE(peaks_are_file());
    set_peaks({{30, 50, 1}, {40, 25, 1}});
    EXPECT_FALSE(peaks_are_file());
    EXPECT_EQ(apply_new_range({10, 50}), std::nullopt);
    EXPECT_EQ(peak_angles(), (std::vector<double>{30, 40}));
    // A list typed under the file's name is not replaced by the file.
    set_peaks({{22, 70, 1}, {33, 80, 1}});
    EXPECT_EQ(apply_new_range({10, 50}), std::nullopt);
    EXPECT_EQ(peak_angles(), (std::vector<double>{22, 33}));
    EXPECT_TRUE(hooks.errors.empty());
}

// "a.dat.raw" is a Bruker profile: the Rietveld reader never sees it (it would refuse it).
TEST_F(AngleRange, ProfileIsReadAgainByItsFinalExtensionAndKeepsTheConfirmedRadiation) {
    const auto data = shared_testdata();
    if (data.empty()) GTEST_SKIP() << "no shared testdata folder beside the project";
    const auto file = dir / "a.dat.raw";
    std::filesystem::copy_file(data / "bruker_raw" / "xylib__Cu3Au-1.raw", file);
    profile.profile_file_name = file.string();
    ASSERT_TRUE(load(read_bruker_profile, file));
    // What the user confirmed at loading, which the file does not give.
    profile.profile_anode = "Cu";
    profile.profile_lambda = 1.5418;
    profile.profile_lambda1 = 1.54056;
    profile.profile_lambda2 = 1.54439;
    profile.profile_ratio = 0.5;
    const TProfile confirmed = profile;

    ASSERT_EQ(apply_new_range({30, 40}), std::nullopt);
    ASSERT_EQ(apply_new_range({25, 90}), std::nullopt);  // wider than the last crop: read again

    const XyBlock ref = xylib_read(file, "bruker_raw");
    std::vector<std::size_t> inside;
    for (std::size_t i = 0; i < ref.x.size(); ++i)
        if (static_cast<float>(ref.x[i]) >= 25 && static_cast<float>(ref.x[i]) <= 90) inside.push_back(i);
    ASSERT_EQ(profile.profile_count, static_cast<int>(inside.size()));
    EXPECT_FLOAT_EQ(profile.profile_angle[1], static_cast<float>(ref.x[inside.front()]));
    EXPECT_FLOAT_EQ(profile.profile_angle[profile.profile_count], static_cast<float>(ref.x[inside.back()]));
    const std::vector<float> kept = profile_intensities();
    EXPECT_EQ(*std::max_element(kept.begin(), kept.end()), 100.0f);
    // Every kept point still gives its counts as xylib reads them.
    const double f = (profile.profile_int_max - profile.profile_int_min) / 100;
    for (std::size_t k = 0; k < inside.size(); k += 50)
        EXPECT_NEAR(profile.profile_int_min + f * kept[k], ref.y[inside[k]], 1e-3 * ref.y[inside[k]] + 1e-3) << k;
    EXPECT_EQ(profile.profile_anode, confirmed.profile_anode);
    EXPECT_EQ(profile.profile_lambda, confirmed.profile_lambda);
    EXPECT_EQ(profile.profile_lambda1, confirmed.profile_lambda1);
    EXPECT_EQ(profile.profile_lambda2, confirmed.profile_lambda2);
    EXPECT_EQ(profile.profile_ratio, confirmed.profile_ratio);
    EXPECT_TRUE(hooks.errors.empty());
}

}  // namespace
}  // namespace torvan::test
