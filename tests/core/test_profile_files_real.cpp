// Real instrument files against xylib, and real files the readers must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "profile_files.h"
#include "profile_fixtures.h"
#include "test_support.h"
#include "working_data.h"

namespace torvan::test {
namespace {

class RealProfileFiles : public CoreTest {};

// Two floats within `ulps` units in the last place.
bool near_float(double a, double b, int ulps = 1) {
    // Both values are rounded to float first, so xylib's double is judged at the reader's float
    // precision. The bound is ulps times the gap from fa to the next float up. Near 20.0 that gap
    // is 2^-19, about 1.9e-6, so with ulps 1 the two floats may differ by one step. Near zero the
    // gap becomes tiny, and the 1e-30 floor then sets the bound.
    const float fa = static_cast<float>(a), fb = static_cast<float>(b);
    return std::fabs(fa - fb) <= ulps * std::max(std::fabs(std::nextafter(fa, INFINITY) - fa), 1e-30f);
}

// The reader's arrays are 1-based, so point i is compared with xylib's element i - 1.
TEST_F(RealProfileFiles, EveryBrukerFileAgreesWithXylib) {
    const auto dir = shared_testdata();
    if (dir.empty()) GTEST_SKIP() << "no shared testdata folder beside the project";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "bruker_raw")) {
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        ASSERT_TRUE(test::load(read_bruker_profile, entry.path())) << (hooks.errors.empty() ? "" : hooks.errors.back());
        const XyBlock ref = xylib_read(entry.path(), "bruker_raw");
        const int n = profile.profile_count;
        ASSERT_EQ(n, static_cast<int>(ref.x.size()));
        EXPECT_TRUE(near_float(profile.profile_angle[1], ref.x.front())) << profile.profile_angle[1] << " " << ref.x.front();
        EXPECT_TRUE(near_float(profile.profile_angle[n], ref.x.back())) << profile.profile_angle[n] << " " << ref.x.back();
        // The step is taken over the n - 1 intervals between the reader's first and last angles.
        // It must match xylib's step to 1e-6 relative plus 1e-6 absolute.
        const double step = (static_cast<double>(profile.profile_angle[n]) - profile.profile_angle[1]) / (n - 1);
        EXPECT_NEAR(step, ref.step, 1e-6 * std::fabs(ref.step) + 1e-6) << step << " " << ref.step;
        const double ref_max = *std::max_element(ref.y.begin(), ref.y.end());
        EXPECT_TRUE(near_float(profile.profile_int_max, ref_max)) << profile.profile_int_max << " " << ref_max;
        // Every point, normalised the same way from xylib's counts.
        const double lo = profile.profile_int_min, hi = profile.profile_int_max;
        // Every 97th point is checked. The reader stores intensities rescaled so that int_min
        // becomes 0 and int_max becomes 100, so xylib's counts get the same rescaling. With lo 10
        // and hi 210, a count of 110 becomes 50.
        for (int i = 1; i <= n; i += 97) {
            EXPECT_TRUE(near_float(profile.profile_angle[i], ref.x[static_cast<std::size_t>(i - 1)])) << i;
            EXPECT_NEAR(profile.profile_intensity[i], (ref.y[static_cast<std::size_t>(i - 1)] - lo) * 100 / (hi - lo), 1e-4) << i;
        }
    }
    // The folder must hold exactly eight files, so adding or removing one changes this count.
    EXPECT_EQ(files, 8);
}

// The sample name starts at byte 326 and is padded with NUL bytes; multi-range files give
// their first range only.
TEST_F(RealProfileFiles, Raw1TitleAndFirstRange) {
    const auto dir = shared_testdata();
    if (dir.empty()) GTEST_SKIP() << "no shared testdata folder beside the project";
    ASSERT_TRUE(test::load(read_bruker_profile, dir / "bruker_raw" / "xylib__Cu3Au-1.raw"));
    EXPECT_EQ(profile.profile_title, "Cu3Au-1 (RAW1)");
    EXPECT_EQ(profile.profile_anode.str(), "Cu");
    EXPECT_DOUBLE_EQ(profile.profile_angle_min, 22.0);
    EXPECT_DOUBLE_EQ(profile.profile_angle_max, 100.0);
    ASSERT_TRUE(test::load(read_bruker_profile, dir / "bruker_raw" / "gsas2tut__Keokuk_kaolinite.RAW"));
    EXPECT_EQ(profile.profile_count, 4001);
    EXPECT_DOUBLE_EQ(profile.profile_angle_max, 90.0);
    EXPECT_LT(profile.profile_int_max, 1e5);  // no header bytes taken as counts
    ASSERT_TRUE(test::load(read_bruker_profile, dir / "bruker_raw" / "xylib__format1.raw"));
    EXPECT_EQ(profile.profile_count, 101);
}

// A good file is read first so that each refused read can be compared with a known profile.
TEST_F(RealProfileFiles, RefusedFilesKeepTheOldProfile) {
    const auto dir = shared_testdata();
    if (dir.empty()) GTEST_SKIP() << "no shared testdata folder beside the project";
    ASSERT_TRUE(test::load(read_bruker_profile, dir / "bruker_raw" / "xylib__Cu3Au-1.raw"));
    const TProfile before = profile;
    struct Case {
        const char* file;
        ReadResult<ProfileData> (*reader)(torvan::Bytes);
        const char* message;
    };
    // Each case pairs a file with the reader that must refuse it. The second file goes to the
    // Rietveld reader.
    const Case cases[] = {
        {"xrdpattern__bruker_RAW4.raw", read_bruker_profile, "Unknown file type"},
        {"xylib__D1A5.dat", read_rietveld_profile, "Error while reading the wavelength in Rietvelf File"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        hooks.errors.clear();
        // Each refusal must report exactly one error with the given text. It must also leave
        // profile equal to the copy taken before.
        EXPECT_FALSE(test::load(c.reader, dir / "negative" / c.file));
        ASSERT_EQ(hooks.errors.size(), 1u);
        EXPECT_EQ(hooks.errors[0], c.message);
        EXPECT_TRUE(profile == before);
    }
}

}  // namespace
}  // namespace torvan::test
