// Bruker ".raw" and Philips ".rd" profiles: fixtures built from the byte layouts, read by
// our readers and by xylib; the "RAW2" writer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "file_input.h"
#include "formats/byte_layout.h"
#include "profile_files.h"
#include "profile_fixtures.h"
#include "test_support.h"
#include "working_data.h"

namespace torvan::test {
namespace {

// Describes one "RAW2" fixture. h is the second header block's size, which moves the first point.
// n is the announced count, written apart from y so that a file can announce more points than it
// holds. y holds the raw float32 intensities the reader must normalise.
struct Raw2 {
    int16_t h = 60;
    int16_t n = 3;
    float step = 0.02f, start = 10.0f;
    float l1 = 1.54056f, l2 = 1.54439f, ratio = 0.5f;
    std::string title = "Quartz";
    std::string anode = "Cu";
    std::vector<float> y = {50, 250, 150};
};

ByteImage raw2_file(const Raw2& r) {
    ByteImage b(316, ' ');
    // The image starts as 316 blanks, so a title shorter than its field stays blank-padded; the
    // reader's title then keeps those blanks, as Raw2HeaderAndNormalisation expects "Quartz"
    // followed by 26 spaces.
    b.text(0, "RAW2").i16(4, 1).text(8, r.title).text(188, r.anode);
    b.f32(190, r.l1).f32(194, r.l2).f32(198, r.ratio);
    b.i16(256, r.h).i16(258, r.n).f32(268, r.step).f32(272, r.start);
    // Only the part of h above 60 moves the data: h = 70 puts the first point at 326, while h = 50
    // and h = 60 both leave it at 316.
    std::size_t off = 316 + (r.h > 60 ? r.h - 60 : 0);
    for (float v : r.y) {
        b.f32(off, v);
        off += 4;
    }
    return b;
}

// Describes one "RAW1" fixture. x is written into the range header and also pushes the points past
// 1016 when positive; second_range adds a second range that the reader must not mix into the
// first.
struct Raw1 {
    int32_t n = 3;
    int32_t x = 0;
    double start = 20.0, step = 0.05;
    std::vector<float> y = {5, 30, 20};
    bool second_range = false;
};

// Single- or two-range "RAW1" in the layout xylib also reads (range header of 304 bytes).
ByteImage raw1_file(const Raw1& r) {
    // The image is zero-filled, so text fields end in NULs. The title is followed by ten more NULs
    // so that the reader must drop NUL padding to get "Cu3Au-1".
    ByteImage b(1016, 0);
    b.text(0, "RAW1.01").i32(12, r.second_range ? 2 : 1);
    b.text(326, std::string("Cu3Au-1") + std::string(10, '\0'));
    b.text(608, "Cu");
    // The first of the three wavelengths is the one the tests expect as profile_lambda, with ratio
    // 0.
    b.f64(616, 1.54184).f64(624, 1.54056).f64(632, 1.54439);
    b.i32(712, 304).i32(716, r.n).f64(728, r.start).f64(888, r.step).i32(968, r.x);
    // A negative x is still written at 968, but the points stay at 1016.
    std::size_t off = 1016 + static_cast<std::size_t>(std::max(r.x, 0));
    // Without this resize, the gap of x bytes before the first point would not exist; for x = 8,
    // the image must already reach 1024 before the points go there.
    b.resize(off);
    for (float v : r.y) {
        b.f32(off, v);
        off += 4;
    }
    if (r.second_range) {  // a second range header and its points
        // The second range announces 2 points from 60 with a step of 0.1.
        b.i32(off, 304).i32(off + 4, 2).f64(off + 16, 60.0).f64(off + 176, 0.1).i32(off + 256, 0);
        // Its first value, 1e28, would become profile_int_max if the reader went on into this
        // range; the tests expect 30, the first range's maximum.
        b.f32(off + 304, 1e28f).f32(off + 308, 7.0f);
    }
    return b;
}

// Describes one Philips ".rd" fixture. The header's start, end and step fix the point count, so w
// must match it. Each w is a signed 16-bit word, and the reader turns it into an intensity of w
// squared over 100.
struct Rd {
    std::string version = "V3";
    uint8_t anode = 0;
    double step = 0.25, start = 10.0, end = 11.0;
    std::vector<int16_t> w = {100, 300, 200, 0, -100};
};

ByteImage rd_file(const Rd& r) {
    // "V5" has the long header, so its points start at 810. Any other version starts them at 250,
    // and the header fields below sit at the same offsets in both.
    ByteImage b(r.version == "V5" ? 810 : 250, 0);
    b.text(0, r.version).text(2, "RD").u8(85, r.anode);
    b.f64(94, 1.54056).f64(102, 1.54439).f64(110, 0.5);
    // The blanks around the title show that the reader trims it to "Corundum".
    b.text(146, "  Corundum          ");
    b.f64(214, r.step).f64(222, r.start).f64(230, r.end);
    // The points follow the header directly, so the point offset is the image's size before they
    // are appended.
    std::size_t off = b.size();
    for (int16_t v : r.w) {
        b.i16(off, v);
        off += 2;
    }
    return b;
}

// The fixture gives each test a temporary directory. The working data it checks, profile and
// hooks.errors, are the program's globals, which the readers fill.
class BinaryProfiles : public CoreTest {
protected:
    // The same name is reused across loop iterations, so each save overwrites the previous fixture
    // file.
    std::filesystem::path save(const ByteImage& b, const std::string& name = "p.raw") {
        const auto p = dir / name;
        b.save(p);
        return p;
    }
    // A profile of 4 points that every refusal must leave exactly as it is.
    void load_previous() {
        // The previous profile has a distinct name, four points and the title "previous". Because
        // of this, the refusals' later saves to "bad.bin" cannot overwrite it, and a refusal that
        // replaced it would show in the comparison.
        Raw2 r;
        r.n = 4;
        r.y = {1, 2, 3, 4};
        r.title = "previous";
        ASSERT_TRUE(test::load(read_bruker_profile, save(raw2_file(r), "previous.raw")));
    }
    TempDir dir;
};

// A ratio that is not positive is none: the mean is K-alpha1's, as for a ratio of 0 (a ratio
// of -0.5 would give 1.53673, a wavelength of no line; one of -1 none at all).
TEST_F(BinaryProfiles, Raw2RatioNotPositiveGivesTheMeanOfNone) {
    // For each ratio the expected mean is exactly the float K-alpha1, widened to double.
    for (const float ratio : {0.0f, -0.5f, -1.0f}) {
        SCOPED_TRACE(ratio);
        Raw2 r;
        r.ratio = ratio;
        ASSERT_TRUE(test::load(read_bruker_profile, save(raw2_file(r))));
        EXPECT_EQ(profile.profile_lambda, static_cast<double>(1.54056f));
    }
}

TEST_F(BinaryProfiles, Raw2HeaderAndNormalisation) {
    ASSERT_TRUE(test::load(read_bruker_profile, save(raw2_file({}))));
    EXPECT_EQ(profile.profile_count, 3);
    EXPECT_EQ(profile.profile_title, "Quartz" + std::string(26, ' ') + " (RAW2)");
    EXPECT_EQ(profile.profile_anode.str(), "Cu");
    EXPECT_FLOAT_EQ(profile.profile_lambda1, 1.54056f);
    EXPECT_FLOAT_EQ(profile.profile_ratio, 0.5f);
    // (1.54056 + 0.5 x 1.54439) / 1.5 = (2 x 1.54056 + 1.54439) / 3 = 1.541837.
    EXPECT_NEAR(profile.profile_lambda, 1.541837, 1e-6);
    // 50, 250, 150 become 0, 100, 50 with the raw extremes kept
    EXPECT_FLOAT_EQ(profile.profile_intensity[1], 0);
    EXPECT_FLOAT_EQ(profile.profile_intensity[2], 100);
    EXPECT_FLOAT_EQ(profile.profile_intensity[3], 50);
    EXPECT_EQ(profile.profile_int_min, 50);
    EXPECT_EQ(profile.profile_int_max, 250);
    // Angles are start + (i - 1) x step: point 2 is 10.02 and point 3 is 10.04, which is also
    // profile_angle_max.
    EXPECT_EQ(profile.profile_angle[2], 10.02f);
    EXPECT_DOUBLE_EQ(profile.profile_angle_min, 10.0f);
    EXPECT_DOUBLE_EQ(profile.profile_angle_max, 10.04f);
}

// The first point follows the second header block of H bytes, never before offset 316.
TEST_F(BinaryProfiles, Raw2DataOffsetFromH) {
    // These values of h put the data at 316, 326 and 316 respectively.
    for (int16_t h : {60, 70, 50}) {
        SCOPED_TRACE(h);
        Raw2 r;
        r.h = h;
        const auto p = save(raw2_file(r));
        ASSERT_TRUE(test::load(read_bruker_profile, p));
        EXPECT_EQ(profile.profile_int_max, 250);
        EXPECT_EQ(profile.profile_int_min, 50);
        if (h >= 60) {  // xylib puts the data at 256 + H even for H below 60
            const XyBlock ref = xylib_read(p, "bruker_raw");
            ASSERT_EQ(ref.x.size(), 3u);
            for (int i = 1; i <= 3; ++i) {
                EXPECT_FLOAT_EQ(profile.profile_angle[i], static_cast<float>(ref.x[i - 1]));
                EXPECT_EQ(ref.y[i - 1], r.y[i - 1]);
            }
        }
    }
}

TEST_F(BinaryProfiles, Raw2NegativeStepAndEmptyScan) {
    Raw2 r;
    // With a negative step the angles fall: 10, 9.5, 9. The minimum and maximum therefore come
    // from the extreme angles, not from the first and last points.
    r.step = -0.5f;
    ASSERT_TRUE(test::load(read_bruker_profile, save(raw2_file(r))));
    EXPECT_EQ(profile.profile_angle[3], 9.0f);
    EXPECT_DOUBLE_EQ(profile.profile_angle_min, 9.0);
    EXPECT_DOUBLE_EQ(profile.profile_angle_max, 10.0);

    // A scan without points is refused rather than replacing the profile with nothing.
    const TProfile before = profile;
    for (int n : {0, -5}) {
        r.n = static_cast<int16_t>(n);
        EXPECT_FALSE(test::load(read_bruker_profile, save(raw2_file(r))));
        EXPECT_EQ(profile, before);
        EXPECT_EQ(hooks.errors.back(), "The file holds no point.");
    }
}

// Intensities above the start of the running minimum are normalised against it.
TEST_F(BinaryProfiles, Raw2RunningMinimumStartsAtOneMillion) {
    Raw2 r;
    // Every value exceeds the running minimum's start of 1e6, so int_min stays 1e6. Then (2e6 -
    // 1e6) x 100 / (3e6 - 1e6) = 50, and 3e6 gives 100.
    r.y = {2e6f, 3e6f, 2.5e6f};
    ASSERT_TRUE(test::load(read_bruker_profile, save(raw2_file(r))));
    EXPECT_EQ(profile.profile_int_min, 1000000);
    EXPECT_FLOAT_EQ(profile.profile_intensity[1], 50);
    EXPECT_FLOAT_EQ(profile.profile_intensity[2], 100);
}

TEST_F(BinaryProfiles, RawVariantOne) {
    for (const std::string& magic : {std::string("RAW "), std::string("RAW\0", 4)}) {
        ByteImage b(156, 0);
        // This variant has its count at 4, its step at 12, its start at 24, its title at 40, two
        // wavelengths at 72 and 76, and its points from 156. It has no anode field, so the anode
        // reads as "?".
        b.text(0, magic).i32(4, 3).f32(12, 0.04f).f32(24, 4.98f).text(40, "VINAIGRE");
        b.f32(72, 1.54056f).f32(76, 1.54439f).f32(156, 10).f32(160, 30).f32(164, 20);
        const auto p = save(b);
        ASSERT_TRUE(test::load(read_bruker_profile, p));
        EXPECT_EQ(profile.profile_count, 3);
        EXPECT_EQ(profile.profile_title, "VINAIGRE (RAW)");  // NUL padding dropped
        EXPECT_EQ(profile.profile_anode.str(), "?");
        EXPECT_EQ(profile.profile_ratio, 0);
        // With the ratio read as 0, the mean still weights K-alpha1 twice.
        EXPECT_NEAR(profile.profile_lambda, (2 * 1.54056 + 1.54439) / 3, 1e-6);
        // The expected third angle is start + 2 x step computed in long double and rounded once to
        // float, which pins the reader's arithmetic exactly.
        EXPECT_EQ(profile.profile_angle[3], static_cast<float>(4.98f + 2 * static_cast<long double>(0.04f)));
        if (magic == "RAW ") {  // xylib knows only the blank form
            const XyBlock ref = xylib_read(p, "bruker_raw");
            ASSERT_EQ(ref.x.size(), 3u);
            EXPECT_FLOAT_EQ(profile.profile_angle[3], static_cast<float>(ref.x[2]));
            EXPECT_EQ(ref.y[1], 30);
        }
    }
}

TEST_F(BinaryProfiles, Raw1FirstRangeWithItsHeaderCount) {
    // The file is built for each X and both range counts. In every case only the first range's 3
    // points must be read.
    for (int32_t x : {0, 8, -4}) {
        for (bool two : {false, true}) {
            SCOPED_TRACE(testing::Message() << "X " << x << " two ranges " << two);
            Raw1 r;
            r.x = x;
            r.second_range = two;
            const auto p = save(raw1_file(r));
            ASSERT_TRUE(test::load(read_bruker_profile, p)) << hooks.errors.back();
            EXPECT_EQ(profile.profile_count, 3);
            EXPECT_EQ(profile.profile_title, "Cu3Au-1 (RAW1)");
            EXPECT_EQ(profile.profile_anode.str(), "Cu");
            EXPECT_DOUBLE_EQ(profile.profile_lambda, 1.54184);
            EXPECT_EQ(profile.profile_ratio, 0);
            EXPECT_EQ(profile.profile_int_max, 30);
            EXPECT_EQ(profile.profile_int_min, 5);
            EXPECT_DOUBLE_EQ(profile.profile_angle_min, 20.0);
            // 20 + 2 x 0.05 = 20.1, compared as the float the reader holds.
            EXPECT_DOUBLE_EQ(profile.profile_angle_max, 20.1f);
            if (x >= 0) {
                const XyBlock ref = xylib_read(p, "bruker_raw");
                ASSERT_EQ(ref.x.size(), 3u);
                for (int i = 1; i <= 3; ++i) EXPECT_EQ(profile.profile_angle[i], static_cast<float>(ref.x[i - 1]));
                EXPECT_EQ(ref.y[1], 30);
            }
        }
    }
}

TEST_F(BinaryProfiles, Raw1MaximumStartsAtMinusTenThousand) {
    Raw1 r;
    // All values lie below the maximum's start of -10000, so int_max stays -10000. Point 2
    // normalises to (-20000 + 30000) x 100 / (-10000 + 30000) = 50.
    r.y = {-30000, -20000, -25000};
    ASSERT_TRUE(test::load(read_bruker_profile, save(raw1_file(r))));
    EXPECT_EQ(profile.profile_int_max, -10000);
    EXPECT_EQ(profile.profile_int_min, -30000);
    EXPECT_FLOAT_EQ(profile.profile_intensity[2], 50);
}

// The count is the number of step intervals from start to end, rounded halves to even, plus one.
// For example, (80 - 10) / 0.02 = 3500 intervals gives 3501 points.
TEST_F(BinaryProfiles, PhilipsPointCountsAndValues) {
    struct Case {
        double start, end, step;
        int count;
    };
    // 2.5 intervals round to 2, 3.5 to 4
    for (const Case& c : {Case{10, 80, 0.02, 3501}, Case{10, 10.625, 0.25, 3}, Case{10, 10.875, 0.25, 5}}) {
        SCOPED_TRACE(c.count);
        Rd r;
        r.start = c.start;
        r.end = c.end;
        r.step = c.step;
        // Only the first word is non-zero, so the profile is not flat and can be normalised.
        r.w.assign(static_cast<std::size_t>(c.count), 0);
        r.w[0] = 100;
        ASSERT_TRUE(test::load(read_philips_profile, save(rd_file(r), "p.rd")));
        EXPECT_EQ(profile.profile_count, c.count);
        EXPECT_DOUBLE_EQ(profile.profile_angle_min, c.start);
        // The maximum equals the header's end even where it is off the grid: 10.625 is expected
        // with points at 10, 10.25 and 10.5.
        EXPECT_DOUBLE_EQ(profile.profile_angle_max, c.end);
    }
    ASSERT_TRUE(test::load(read_philips_profile, save(rd_file({}), "p.rd")));
    EXPECT_EQ(profile.profile_title, "Corundum");
    EXPECT_EQ(profile.profile_anode.str(), "Cu");
    EXPECT_NEAR(profile.profile_lambda, 1.541837, 1e-6);
    // w 100, 300, 200, 0, -100 give 100, 900, 400, 0, 100
    EXPECT_EQ(profile.profile_int_max, 900);
    EXPECT_EQ(profile.profile_int_min, 0);
    EXPECT_FLOAT_EQ(profile.profile_intensity[5], profile.profile_intensity[1]);
    // Point 3 normalises as (400 - 0) x 100 / 900 = 400/9. Point 5, with w = -100, squares to the
    // same 100 as point 1.
    EXPECT_FLOAT_EQ(profile.profile_intensity[3], 400.0f / 9);
}

TEST_F(BinaryProfiles, PhilipsAnodeCodes) {
    // Codes 0 to 4 name an anode; 5 and 7 give an empty name.
    const std::pair<uint8_t, const char*> cases[] = {{0, "Cu"}, {1, "Mo"}, {2, "Co"}, {3, "Fe"}, {4, "Cr"}, {5, ""}, {7, ""}};
    for (const auto& [code, name] : cases) {
        Rd r;
        r.anode = code;
        ASSERT_TRUE(test::load(read_philips_profile, save(rd_file(r), "p.rd")));
        EXPECT_EQ(profile.profile_anode.str(), name) << int(code);
    }
}

// The long "V5" header puts the first point at 810, every other version at 250.
TEST_F(BinaryProfiles, PhilipsVersionsAgreeWithXylib) {
    for (const char* version : {"V3", "V5"}) {
        SCOPED_TRACE(version);
        Rd r;
        r.version = version;
        // From 10 to 30 in steps of 0.25 there are 80 intervals, giving the 81 words pushed below.
        r.end = 30;
        r.w.clear();
        // The words are spread over 0..2990 in steps of 10, so the squares differ widely.
        for (int i = 0; i < 81; ++i) r.w.push_back(static_cast<int16_t>(10 * ((i * 37) % 300)));
        const auto p = save(rd_file(r), "p.rd");
        ASSERT_TRUE(test::load(read_philips_profile, p));
        const XyBlock ref = xylib_read(p, "philips_rd");
        ASSERT_EQ(profile.profile_count, static_cast<int>(ref.x.size()));
        const double lo = profile.profile_int_min, hi = profile.profile_int_max;
        for (int i = 1; i <= profile.profile_count; ++i) {
            EXPECT_EQ(profile.profile_angle[i], static_cast<float>(ref.x[i - 1])) << i;
            // xylib truncates 0.01 w^2 to whole counts: agree within one count
            EXPECT_NEAR(profile.profile_intensity[i], (ref.y[i - 1] - lo) * 100 / (hi - lo), 100 / (hi - lo)) << i;
        }
    }
}

TEST_F(BinaryProfiles, CapacityIsThirtyThousandPoints) {
    Raw1 r;
    r.n = 30000;
    // A single different value keeps these 30000 points from being refused as flat.
    r.y.assign(30000, 1);
    r.y[7] = 2;
    ASSERT_TRUE(test::load(read_bruker_profile, save(raw1_file(r))));
    EXPECT_EQ(profile.profile_count, 30000);
}

// Every malformed file is refused with a message and the previous profile stays whole.
TEST_F(BinaryProfiles, RefusedFilesKeepTheOldProfile) {
    load_previous();
    const TProfile before = profile;
    Raw2 truncated;
    // It announces 10 points but holds the fixture's 3.
    truncated.n = 10;
    Raw2 flat;
    flat.y = {7, 7, 7};
    Raw2 one_point;
    one_point.n = 1;
    one_point.y = {7};
    Raw2 nan_point;
    nan_point.y[1] = std::numeric_limits<float>::quiet_NaN();
    Raw1 raw1_empty;
    raw1_empty.n = 0;
    raw1_empty.y.clear();
    Raw1 raw1_short;
    raw1_short.n = 5;
    // This one is refused on its announced count, as is raw_huge, which is only 160 bytes long.
    Raw1 raw1_huge;
    raw1_huge.n = 30001;
    Rd rd_step0;
    rd_step0.step = 0;
    Rd rd_short;
    // (20 - 10) / 0.25 + 1 = 41 points are announced, but only 5 words are present.
    rd_short.end = 20;
    Rd rd_huge;
    // 30000 intervals make 30001 points, one more than a profile holds.
    rd_huge.end = 10 + 30000 * 0.25;
    // raw_huge is the "RAW " variant with a count of 30001 at offset 4.
    ByteImage raw_huge(160, 0);
    raw_huge.text(0, "RAW ").i32(4, 30001);
    struct Case {
        const char* what;
        ByteImage file;
        bool philips;
        const char* message;  // empty: any text
    };
    const Case cases[] = {
        {"unknown variant", ByteImage(400, 0).text(0, "RAW4"), false, "Unknown file type"},
        {"lower case", ByteImage(400, 0).text(0, "raw2"), false, "Unknown file type"},
        {"two bytes", ByteImage(0).text(0, "RA"), false, "Unknown file type"},
        {"truncated RAW2", raw2_file(truncated), false, "The file ends before its last point (10 points announced)."},
        {"flat", raw2_file(flat), false, "All intensities of the profile are equal: it cannot be normalised."},
        {"one point", raw2_file(one_point), false, "All intensities of the profile are equal: it cannot be normalised."},
        {"NaN intensity", raw2_file(nan_point), false, "The file holds a value that is not a number."},
        {"header only", ByteImage(100, 0).text(0, "RAW2"), false, ""},
        {"RAW 30001 points", raw_huge, false, "The file holds 30001 points; a profile holds at most 30000."},
        {"RAW1 without points", raw1_file(raw1_empty), false, "The file holds no point."},
        {"RAW1 short of points", raw1_file(raw1_short), false,
         "The file ends before its last point (5 points announced)."},
        {"RAW1 30001 points", raw1_file(raw1_huge), false, "The file holds 30001 points; a profile holds at most 30000."},
        {"not RD", ByteImage(300, 0).text(0, "V3XX"), true, "It seems not to be a .RD Philips file"},
        {"rd step 0", rd_file(rd_step0), true, "The step of the file is 0: its points cannot be counted."},
        {"rd short", rd_file(rd_short), true, "The file ends before its last point (41 points announced)."},
        {"rd 30001 points", rd_file(rd_huge), true, "The file holds 30001 points; a profile holds at most 30000."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hooks.errors.clear();
        const auto p = save(c.file, "bad.bin");
        EXPECT_FALSE(c.philips ? test::load(read_philips_profile, p) : test::load(read_bruker_profile, p));
        // Every refusal reports exactly one message.
        ASSERT_EQ(hooks.errors.size(), 1u);
        if (*c.message) {
            EXPECT_EQ(hooks.errors[0], c.message);
        }
        EXPECT_TRUE(profile == before);
    }
    hooks.errors.clear();
    // A file that does not exist is refused in the same way, with one message and the profile
    // kept.
    EXPECT_FALSE(test::load(read_bruker_profile, dir / "missing.raw"));
    EXPECT_EQ(hooks.errors.size(), 1u);
    EXPECT_TRUE(profile == before);
}

TEST_F(BinaryProfiles, ReadersTakeTheNameFromTheProfile) {
    profile.profile_file_name = save(raw2_file({})).string();
    EXPECT_TRUE(test::load(read_bruker_profile, profile.profile_file_name));
    profile.profile_file_name = save(rd_file({}), "p.rd").string();
    EXPECT_TRUE(test::load(read_philips_profile, profile.profile_file_name));
    // The second read, of the 5-word Philips fixture, is what the profile holds last.
    EXPECT_EQ(profile.profile_count, 5);
}

// A small profile as the program holds it after a read.
void set_profile(int n, float start, float step) {
    profile.profile_count = n;
    for (int i = 1; i <= n; ++i) {
        profile.profile_angle[i] = static_cast<float>(start + (i - 1) * static_cast<long double>(step));
        profile.profile_intensity[i] = static_cast<float>(100.0 * ((i * 7) % 11) / 10.0);
    }
    profile.profile_lambda1 = 1.54056;
    profile.profile_lambda2 = 1.54439;
    profile.profile_ratio = 0.5;
}

TEST_F(BinaryProfiles, WriterHeaderBytes) {
    set_profile(3, 10.0f, 0.02f);
    crystal.work_title = "Quartz";
    // angle_min is 8, but the start written at 272 is 10, the first point's angle.
    work_values.angle_min = 8.0;
    const auto p = dir / "w.raw";
    write_bruker_profile(p);
    const auto bytes = file_bytes(p);
    ByteImage expected(316, ' ');
    // In the written header, the title appears at 6 behind two blanks, so it reads "Quartz" from
    // offset 8.
    expected.text(0, "RAW2").i16(4, 1).text(6, "  Quartz").text(40, "from TORVAN");
    expected.f32(190, 1.54056f).f32(194, 1.54439f).f32(198, 0.5f);
    // These values and the bytes up to 280 are written as constants; the expected image only
    // repeats them.
    expected.i16(202, 0).i16(204, 0).f32(206, 1.39f).f32(210, 1000.0f);
    for (int i = 214; i < 222; ++i) expected.u8(i, 0);
    expected.i16(256, 60).i16(258, 3).i16(260, 10).i16(262, 0).f32(264, 1.0f);
    // The stored step is the span of the points divided by the number of intervals, (last - first)
    // / (3 - 1), rounded to float32.
    expected.f32(268, static_cast<float>((static_cast<double>(profile.profile_angle[3]) - 10.0) / 2)).f32(272, 10.0f);
    expected.f32(276, 4.0f);
    for (int i = 280; i < 316; ++i) expected.u8(i, 0);
    // Each point is written as 100 times its normalised intensity, at offset 316 onwards.
    for (int i = 1; i <= 3; ++i) expected.f32(312 + 4 * i, 100 * profile.profile_intensity[i]);
    ASSERT_EQ(bytes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Bytes 168 to 187 hold the date of writing, which changes from run to run.
        if (i >= 168 && i < 188) continue;  // date of writing
        EXPECT_EQ(bytes[i], expected.bytes()[i]) << "offset " << i;
    }
}

TEST_F(BinaryProfiles, WriterRoundTrip) {
    set_profile(2000, 5.0f, 0.0167113f);
    // This title is longer than the 32-byte field, so it is cut to "A title that is longer than
    // thir".
    crystal.work_title = "A title that is longer than thirty-two characters";
    const TProfile saved = profile;
    const auto p = dir / "w.raw";
    write_bruker_profile(p);
    reset_working_data();
    ASSERT_TRUE(test::load(read_bruker_profile, p));
    EXPECT_EQ(profile.profile_count, 2000);
    EXPECT_EQ(profile.profile_title, "A title that is longer than thir (RAW2)");
    // The writer leaves the anode field blank.
    EXPECT_EQ(profile.profile_anode.str(), "  ");
    EXPECT_FLOAT_EQ(profile.profile_lambda2, 1.54439f);
    EXPECT_NEAR(profile.profile_lambda, 1.541837, 1e-6);
    // saved 0..100 become raw 0..10000 and normalise back to the same values
    EXPECT_FLOAT_EQ(profile.profile_int_max, 10000);
    EXPECT_FLOAT_EQ(profile.profile_int_min, 0);
    const XyBlock ref = xylib_read(p, "bruker_raw");
    ASSERT_EQ(ref.x.size(), 2000u);
    for (int i = 1; i <= 2000; ++i) {
        // the step is stored as a float32: the angles agree to a few float steps
        EXPECT_NEAR(profile.profile_angle[i], saved.profile_angle[i], 2e-5) << i;
        EXPECT_EQ(profile.profile_angle[i], static_cast<float>(ref.x[i - 1])) << i;
        EXPECT_NEAR(profile.profile_intensity[i], saved.profile_intensity[i], 1e-4) << i;
        EXPECT_FLOAT_EQ(static_cast<float>(ref.y[i - 1]), 100 * saved.profile_intensity[i]) << i;
    }
}

// The 32-byte sample name ends at a whole character, blank-padded: no lone lead byte.
TEST_F(BinaryProfiles, WriterCutsTheTitleAtAWholeCharacter) {
    set_profile(3, 10.0f, 0.02f);
    // The 31 'q's fill bytes 8 to 38. Byte 39, the field's last byte, would receive the lead byte
    // of a two-byte character, so the writer leaves that byte blank instead.
    crystal.work_title = std::string(31, 'q') + "\xCE\xB8 sample";  // theta across byte 32
    const auto p = dir / "t.raw";
    write_bruker_profile(p);
    const auto data = file_bytes(p);
    const ByteView bytes(data);
    EXPECT_EQ(get(bytes, TextField{8, 32}), std::string(31, 'q') + " ");
    // Reading 11 bytes at 40 confirms that the title did not spill past its 32-byte field.
    EXPECT_EQ(get(bytes, TextField{40, 11}), "from TORVAN");
}

TEST_F(BinaryProfiles, WriterOnePointStoresStepZero) {
    set_profile(1, 12.5f, 0.02f);
    const auto p = dir / "one.raw";
    write_bruker_profile(p);
    const auto data = file_bytes(p);
    const ByteView bytes(data);
    // With one point there is no span to divide, so the stored step is 0.
    EXPECT_EQ(get(bytes, Field<float>{268}), 0.0f);
    EXPECT_EQ(get(bytes, Field<float>{272}), 12.5f);
    // The file is the 316-byte header plus one float32 point.
    EXPECT_EQ(bytes.size(), 320u);
}

}  // namespace
}  // namespace torvan::test
