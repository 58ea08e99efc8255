// Rietveld ".dat" and CPI ".cpi" profiles: line grammars, worked cases, xylib, the CPI writer.
#include <gtest/gtest.h>

#include <cmath>

#include "number_text.h"
#include "profile_files.h"
#include "profile_fixtures.h"
#include "test_support.h"
#include "text_scan.h"
#include "working_data.h"

namespace torvan::test {
namespace {

// The Rietveld header is four lines: title, instrument, radiation and a free line. The tests
// append the range line "start step end" as line five, then the data lines.
const char* kRietveldHead =
    "SampleIdent Quartz DataFileName quartz.raw\r\n"
    "Diffractometer D5000\r\n"
    "Alpha1 1.54056 Alpha2 1.54439 Ratio 0.5\r\n"
    "comment\r\n";

class TextProfiles : public CoreTest {
protected:
    // The file is written inside the fixture's temporary folder. The default name means each call
    // replaces the same p.dat.
    std::filesystem::path save(const std::string& text, const std::string& name = "p.dat") {
        const auto p = dir / name;
        save_text(p, text);
        return p;
    }
    // This loads a four-point profile that the refusal tests compare against afterwards. An ASSERT
    // failing inside this helper returns only from the helper, not from the calling test.
    void load_previous() {
        ASSERT_TRUE(test::load(read_rietveld_profile, save(std::string(kRietveldHead) + "5 1 8\r\n1 2 3 4\r\n", "previous.dat")));
    }
    TempDir dir;
};

TEST_F(TextProfiles, RietveldTitle) {
    // The title is the text after "SampleIdent" and a blank or colon, up to "DataFileName", with
    // the ends trimmed. Without DataFileName after it, or with SampleIdent not leading the line,
    // the title is empty.
    const std::pair<const char*, const char*> cases[] = {
        {"SampleIdent Quartz DataFileName quartz.raw", "Quartz"},
        {"SampleIdent:Quartz DataFileName", "Quartz"},
        {"SampleIdent Quartz", ""},
        {"SampleIdent  Two words \t DataFileName x", "Two words"},
        {"DataFileName x SampleIdent Quartz", ""},
    };
    for (const auto& [line, title] : cases) {
        // Each title line is followed by three empty header lines, the range "10 1 12" and three
        // data points.
        ASSERT_TRUE(test::load(read_rietveld_profile, save(std::string(line) + "\r\n\r\n\r\n\r\n10 1 12\r\n1 2 3\r\n"))) << line;
        EXPECT_EQ(profile.profile_title, title) << line;
    }
}

TEST_F(TextProfiles, RietveldRadiationLine) {
    struct Case {
        const char* line;
        double l1, l2, ratio, mean;
    };
    // Alpha1, Alpha2 and Ratio are taken only in that order, so a Ratio written before Alpha2 is
    // lost. A value that does not convert gives 0. The mean wavelength is (l1 + r l2) / (1 + r):
    // (1.54056 + 0.5 x 1.54439) / 1.5 = 1.541837. With r at 0 the mean is l1 itself.
    const Case cases[] = {
        {"Alpha1 1.54056 Alpha2 1.54439 Ratio 0.5", 1.54056, 1.54439, 0.5, 1.541837},
        {"Alpha1=1.54056 Alpha2=1.54439", 1.54056, 1.54439, 0, 1.54056},
        {"Alpha1 1.54056 Ratio 0.5 Alpha2 1.54439", 1.54056, 1.54439, 0, 1.54056},  // ratio lost
        {"Alpha1 copper Alpha2 1.54439 Ratio 0.5", 0, 1.54439, 0.5, 0.5 * 1.54439 / 1.5},
        {"nothing here", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_TRUE(test::load(read_rietveld_profile, save(std::string("SampleIdent Q DataFileName\r\n\r\n") + c.line +
                                               "\r\n\r\n10 1 12\r\n1 2 3\r\n")));
        EXPECT_DOUBLE_EQ(profile.profile_lambda1, c.l1);
        EXPECT_DOUBLE_EQ(profile.profile_lambda2, c.l2);
        EXPECT_DOUBLE_EQ(profile.profile_ratio, c.ratio);
        EXPECT_NEAR(profile.profile_lambda, c.mean, 5e-7);
        // A Rietveld file never sets the anode.
        EXPECT_EQ(profile.profile_anode.str(), "");
    }
}

TEST_F(TextProfiles, RietveldEmptyFirstLineReadsNoRadiation) {
    // With line one empty, neither a title nor a radiation is read, even though the Alpha line is
    // on line three. The three data points after the range line are still read.
    ASSERT_TRUE(test::load(read_rietveld_profile, save("\r\nSampleIdent X DataFileName\r\nAlpha1 1.5 Alpha2 1.6 Ratio 0.5\r\n\r\n10 1 12\r\n1 2 3\r\n")));
    EXPECT_EQ(profile.profile_title, "");
    EXPECT_EQ(profile.profile_lambda, 0);
    EXPECT_EQ(profile.profile_lambda1, 0);
    EXPECT_EQ(profile.profile_count, 3);
}

TEST_F(TextProfiles, RietveldDataLines) {
    struct Case {
        const char* data;
        int points;
        float middle;  // intensity of point 2, raw
    };
    // Numbers split at blanks and commas, but not at a tab, so "10\t20 30" gives only two points.
    // Empty and blank lines add no points.
    const Case cases[] = {
        {"10, 20,30\r\n", 3, 20},
        {"1 2 3 4 5 6 7 8 9 10 11 12\r\n", 12, 2},  // every number on the line
        {"10 20\r\n\r\n   \r\n30\r\n", 3, 20},
        {"10 x 30\r\n", 3, 0},  // an inner token that does not convert counts as 0
        {"10\t20 30\r\n", 2, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        ASSERT_TRUE(test::load(read_rietveld_profile, save(std::string(kRietveldHead) + "10.0 0.02 80.0\r\n" + c.data)));
        ASSERT_EQ(profile.profile_count, c.points);
        // This undoes the 0..100 scaling to get the raw count back. For "10, 20,30", min is 10,
        // max is 30 and point 2 is stored as 50, so 10 + 50 x 20 / 100 = 20.
        const double raw = profile.profile_int_min + profile.profile_intensity[2] * (profile.profile_int_max - profile.profile_int_min) / 100;
        EXPECT_NEAR(raw, c.middle, 1e-4);
        // The last angle is start + (points - 1) x step, worked in long double and rounded to
        // float. It follows the count read, while angle_max keeps the header's end.
        EXPECT_EQ(profile.profile_angle[c.points], static_cast<float>(10.0L + (c.points - 1) * 0.02L));
        EXPECT_DOUBLE_EQ(profile.profile_angle_min, 10.0);
        EXPECT_DOUBLE_EQ(profile.profile_angle_max, 80.0);  // from line 5, whatever the count
    }
}

TEST_F(TextProfiles, RietveldLongScan) {
    std::string text = std::string(kRietveldHead) + "10.0 0.02 80.0\r\n";
    // The values cycle through 100..1099 with ten per line: i % 10 == 9 ends a line. The 3501
    // points at step 0.02 from 10 end at exactly 80.
    for (int i = 0; i < 3501; ++i) text += std::to_string(100 + (i * 13) % 1000) + ((i % 10 == 9) ? "\r\n" : " ");
    ASSERT_TRUE(test::load(read_rietveld_profile, save(text)));
    EXPECT_EQ(profile.profile_count, 3501);
    EXPECT_EQ(profile.profile_angle[2], 10.02f);
    EXPECT_EQ(profile.profile_angle[3501], 80.0f);
}

// A clean file in the layout xylib's RIET7 reader also takes.
TEST_F(TextProfiles, RietveldAgreesWithXylib) {
    // Start 10, step 0.05 and end 11 give (11 - 10) / 0.05 + 1 = 21 points, which are written
    // eight to a line.
    std::string text = std::string(kRietveldHead) + "  10.000   0.050  11.000\r\n";
    for (int i = 0; i < 21; ++i) text += std::to_string(500 + (i * 37) % 211) + ((i % 8 == 7) ? "\r\n" : "  ");
    text += "\r\n";
    const auto p = save(text);
    ASSERT_TRUE(test::load(read_rietveld_profile, p));
    const XyBlock ref = xylib_read(p, "riet7");
    ASSERT_EQ(profile.profile_count, static_cast<int>(ref.x.size()));
    const double lo = profile.profile_int_min, hi = profile.profile_int_max;
    for (int i = 1; i <= profile.profile_count; ++i) {
        // EXPECT_FLOAT_EQ allows four float steps between the reader's angle and xylib's.
        EXPECT_FLOAT_EQ(profile.profile_angle[i], static_cast<float>(ref.x[i - 1])) << i;
        EXPECT_NEAR(profile.profile_intensity[i], (ref.y[i - 1] - lo) * 100 / (hi - lo), 1e-4) << i;
    }
}

// The error code of the last number on the line decides, as in split_reals.
TEST_F(TextProfiles, SplitAllRealsMatchesSplitRealsUpToTen) {
    // split_reals fills a List1 of at most ten values, so no line here holds more than ten
    // numbers. Within that limit, both splitters must give the same count, values and error code.
    // Both error codes start at -7, so a line that sets no code still compares equal.
    for (const char* line : {"1 2 3", "10, 20,30", "10 x 30", "10 20 x", "  ", "", "1\t2 3", "1 2 3 4 5 6 7 8 9 10",
                             ",,5,", "-1e3 .5 5."}) {
        SCOPED_TRACE(line);
        List1<double, 10> ref;
        int32_t count = 0, ref_error = -7;
        split_reals(line, ref, count, ref_error);
        std::vector<double> values;
        int error = -7;
        split_all_reals(line, values, error);
        ASSERT_EQ(static_cast<int>(values.size()), count);
        EXPECT_EQ(error, ref_error);
        for (int i = 1; i <= count; ++i) EXPECT_EQ(values[static_cast<std::size_t>(i - 1)], ref[i]);
    }
}

TEST_F(TextProfiles, RietveldRefusalsKeepTheOldProfile) {
    load_previous();
    const TProfile before = profile;
    // huge goes past the 30000-point limit of a profile.
    std::string huge = std::string(kRietveldHead) + "10 0.001 50\r\n";
    for (int i = 0; i < 3001; ++i) huge += "1 2 3 4 5 6 7 8 9 10\r\n";
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    // The cases cover a first line without SampleIdent, a last token that is not a number, and a
    // start "1O" with a letter O. They also cover equal intensities, where max - min is 0 and
    // nothing can be rescaled.
    const Case cases[] = {
        {"no SampleIdent", "D1A5 Title: something\r\n\r\n\r\n\r\n10 1 12\r\n1 2 3\r\n",
         "Error while reading the wavelength in Rietvelf File"},
        {"bad last number", std::string(kRietveldHead) + "10 1 20\r\n1 2 3\r\n10 20 x\r\n", "Read error!"},
        {"bad start", std::string(kRietveldHead) + "1O 1 20\r\n1 2 3\r\n", ""},
        {"flat", std::string(kRietveldHead) + "10 1 20\r\n5 5 5\r\n", "All intensities of the profile are equal: it cannot be normalised."},
        {"30010 points", huge, "The file holds 30001 points; a profile holds at most 30000."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hooks.errors.clear();
        EXPECT_FALSE(test::load(read_rietveld_profile, save(c.text, "bad.dat")));
        ASSERT_EQ(hooks.errors.size(), 1u);
        // An empty message means only the single error is checked, not its text.
        if (*c.message) {
            EXPECT_EQ(hooks.errors[0], c.message);
        }
        EXPECT_TRUE(profile == before);
    }
}

// A header whose end lies below its start gives the range from the lower to the higher.
TEST_F(TextProfiles, RangeEndingBeforeItsStartIsTakenInOrder) {
    // The range is put in order as 5..10, but the angles still run from the first number with the
    // step. Point 3 is therefore 10 + 2 x 0.02 = 10.04.
    ASSERT_TRUE(test::load(read_rietveld_profile, save(std::string(kRietveldHead) + "10 0.02 5\r\n1 2 3\r\n", "r.dat")));
    EXPECT_EQ(profile.profile_angle_min, 5.0);
    EXPECT_EQ(profile.profile_angle_max, 10.0);
    EXPECT_EQ(profile.profile_angle[3], 10.04f);
}

std::string cpi_text(const std::string& anode, const std::string& title_line, const std::string& data) {
    // The CPI lines run in this order: the magic line, start, end, step, anode, wavelength, date,
    // a line holding 1, the title line, SCANDATA, then the counts. Start 10, end 10.4 and step 0.1
    // give five angles.
    return "SIETRONICS XRD SCAN\r\n10.00\r\n10.40\r\n0.1\r\n" + anode + "\r\n1.54180\r\n01/02/1999\r\n1\r\n" + title_line +
           "\r\nSCANDATA\r\n" + data;
}

TEST_F(TextProfiles, CpiReader) {
    // Counts split over lines, with leading blanks, still make five points. The blanks after the
    // title are trimmed.
    ASSERT_TRUE(test::load(read_cpi_profile, save(cpi_text("cu", "SampleIdent Quartz  ", "100 300\r\n200\r\n  150 250\r\n"), "p.cpi")));
    EXPECT_EQ(profile.profile_count, 5);
    EXPECT_EQ(profile.profile_title, "Quartz");
    EXPECT_EQ(profile.profile_anode.str(), "cu");
    EXPECT_DOUBLE_EQ(profile.profile_lambda, 1.5418);  // as read, not recomputed
    // The anode "cu" fills lambda1, lambda2 and ratio, so the anode matches without regard to
    // case.
    EXPECT_DOUBLE_EQ(profile.profile_lambda1, 1.54056);
    EXPECT_DOUBLE_EQ(profile.profile_lambda2, 1.54439);
    EXPECT_DOUBLE_EQ(profile.profile_ratio, 0.5);
    EXPECT_DOUBLE_EQ(profile.profile_angle_min, 10.0);
    EXPECT_DOUBLE_EQ(profile.profile_angle_max, 10.4);
    EXPECT_EQ(profile.profile_angle[5], 10.4f);
    EXPECT_EQ(profile.profile_int_max, 300);
    EXPECT_EQ(profile.profile_int_min, 100);
    // Point 4 is the count 150, so (150 - 100) x 100 / (300 - 100) = 25.
    EXPECT_FLOAT_EQ(profile.profile_intensity[4], 25);
}

// With peaks or calculated reflections loaded the loader completes the radiation instead.
TEST_F(TextProfiles, CpiAnodeCompletionOnlyWithoutPeaksOrReflections) {
    const auto p = save(cpi_text("cu", "SampleIdent Quartz", "1 2 3\r\n"), "p.cpi");
    // While peaks or calculated reflections are loaded, the reader leaves lambda1, lambda2 and
    // ratio at 0. It still reads the angular range.
    for (int which = 0; which < 2; ++which) {
        reset_working_data();
        if (which == 0)
            peaks.peak_count = 3;
        else
            calc_refl.calc_count = 12;
        ASSERT_TRUE(test::load(read_cpi_profile, p));
        EXPECT_EQ(profile.profile_lambda1, 0);
        EXPECT_EQ(profile.profile_lambda2, 0);
        EXPECT_EQ(profile.profile_ratio, 0);
        EXPECT_DOUBLE_EQ(profile.profile_angle_min, 10.0);
        EXPECT_DOUBLE_EQ(profile.profile_angle_max, 10.4);
    }
    // Only the first two characters of the anode are kept. Only "Cux", whose first two are "Cu",
    // fills lambda1. An empty anode, "?" or "Xx" leaves lambda1 at 0.
    for (const char* anode : {"", "?", "Xx", "Cux"}) {
        reset_working_data();
        ASSERT_TRUE(test::load(read_cpi_profile, save(cpi_text(anode, "SampleIdent Quartz", "1 2 3\r\n"), "p.cpi")));
        EXPECT_EQ(profile.profile_anode.str(), std::string(anode).substr(0, 2));
        EXPECT_EQ(profile.profile_lambda1, std::string(anode) == "Cux" ? 1.54056 : 0) << anode;
    }
}

TEST_F(TextProfiles, CpiShortTitleLineAndMinimumClamp) {
    // "SampleIdent" alone gives no title. All counts lie above the 100000 start of the running
    // minimum, so point 1 is (200000 - 100000) x 100 / (300000 - 100000) = 50. Mo fills lambda1
    // with 0.7093.
    ASSERT_TRUE(test::load(read_cpi_profile, save(cpi_text("Mo", "SampleIdent", "200000 300000 250000\r\n"), "p.cpi")));
    EXPECT_EQ(profile.profile_title, "");
    EXPECT_EQ(profile.profile_int_min, 100000);  // the running minimum starts at 100000
    EXPECT_FLOAT_EQ(profile.profile_intensity[1], 50);
    EXPECT_DOUBLE_EQ(profile.profile_lambda1, 0.7093);
}

TEST_F(TextProfiles, CpiAgreesWithXylib) {
    std::string data;
    // The five counts are 100, 237, 300, 437 and 500, one per line.
    for (int i = 0; i < 5; ++i) data += std::to_string(100 * (i + 1) + (i % 2) * 37) + "\r\n";
    const auto p = save(cpi_text("Cu", "SampleIdent Quartz", data), "p.cpi");
    ASSERT_TRUE(test::load(read_cpi_profile, p));
    const XyBlock ref = xylib_read(p, "cpi");
    ASSERT_EQ(profile.profile_count, static_cast<int>(ref.x.size()));
    for (int i = 1; i <= 5; ++i) {
        EXPECT_FLOAT_EQ(profile.profile_angle[i], static_cast<float>(ref.x[i - 1]));
        EXPECT_NEAR(profile.profile_intensity[i],
                    (ref.y[i - 1] - profile.profile_int_min) * 100 / (profile.profile_int_max - profile.profile_int_min), 1e-4);
    }
}

TEST_F(TextProfiles, CpiRefusalsKeepTheOldProfile) {
    load_previous();
    const TProfile before = profile;
    // The three refusals are a count with a trailing letter, two equal counts, and a short file
    // whose start line is not a number.
    for (const std::string& text : {cpi_text("Cu", "SampleIdent Q", "1 2 3a\r\n"), cpi_text("Cu", "SampleIdent Q", "7 7\r\n"),
                                    std::string("SIETRONICS\r\nten\r\n")}) {
        hooks.errors.clear();
        EXPECT_FALSE(test::load(read_cpi_profile, save(text, "bad.cpi")));
        EXPECT_EQ(hooks.errors.size(), 1u);
        EXPECT_TRUE(profile == before);
    }
}

// A profile as the program holds it after a read: angles start + (i - 1) x step as floats.
void set_profile(int n, long double start, long double step) {
    profile.profile_count = n;
    for (int i = 1; i <= n; ++i) {
        profile.profile_angle[i] = static_cast<float>(start + (i - 1) * step);
        profile.profile_intensity[i] = static_cast<float>(50 + 50 * std::sin(i * 0.01));
    }
    profile.profile_anode = "Cu";
    profile.profile_lambda = 1.5418;
}

std::vector<std::string> lines_of(const std::filesystem::path& p) {
    const std::string text = load_text(p);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Lines are cut at each CR LF. Any text after the last CR LF leaves start short of the size,
    // and the check below fails.
    for (std::size_t i; (i = text.find("\r\n", start)) != std::string::npos; start = i + 2) lines.push_back(text.substr(start, i - start));
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    return lines;
}

// Counts are written as the stored intensity times 100, rounded, right-aligned in ten characters.
// Start, end and step are written with three decimals in seven characters.
TEST_F(TextProfiles, CpiWriterLines) {
    set_profile(3, 10, 0.02L);
    profile.profile_intensity[1] = 0;
    profile.profile_intensity[2] = 100;
    profile.profile_intensity[3] = 12.345f;  // 1234.5000267 rounds up
    crystal.work_title = "Quartz";
    const auto p = dir / "w.cpi";
    write_cpi_profile(p);
    const auto lines = lines_of(p);
    ASSERT_EQ(lines.size(), 13u);
    const std::vector<std::string> expected = {"SIETRONICS XRD SCAN", " 10.000", " 10.040", "  0.020", "Cu", " 1.54180", "",
                                               "1", "SampleIdent Quartz", "SCANDATA", "         0", "     10000", "      1235"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Index 6 is the seventh line, the date.
        if (i == 6) continue;  // date of writing
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
    }
    // An empty or "?" anode is written as it stands.
    for (const char* anode : {"", "?"}) {
        profile.profile_anode = anode;
        write_cpi_profile(p);
        EXPECT_EQ(lines_of(p)[4], anode);
    }
}

// Start, end and step are written with the decimals it takes to give every angle back: all
// of them exactly when the scan started on its stored start angle, to one float step when the
// stored first angle is itself a rounding of the scan's start.
TEST_F(TextProfiles, CpiRoundTripKeepsEveryAngle) {
    struct Case {
        long double start, step;
        int n;
        bool exact;
    };
    // The four cases are an odd step from a float start, and a start that is itself rounded by
    // float storage, which is allowed one float step. The other two are a scan run downwards with
    // a negative step, and 30000 points at step 1/256, which floats hold exactly.
    for (const Case& c : {Case{5.0L, 0.0167113L, 5000, true}, Case{10.0167113L, 0.02L, 3000, false},
                          Case{20.0L, -0.01L, 500, true}, Case{2.0L, 0.00390625L, 30000, true}}) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.step);
        reset_working_data();
        set_profile(c.n, c.start, c.step);
        // The blanks around the title are gone when it is read back.
        crystal.work_title = "  Quartz ";
        const TProfile saved = profile;
        const auto p = dir / "w.cpi";
        write_cpi_profile(p);
        reset_working_data();
        ASSERT_TRUE(test::load(read_cpi_profile, p));
        ASSERT_EQ(profile.profile_count, c.n);
        EXPECT_EQ(profile.profile_title, "Quartz");
        EXPECT_EQ(profile.profile_anode.str(), "Cu");
        EXPECT_DOUBLE_EQ(profile.profile_lambda, 1.5418);
        // A scan run downwards comes back with its range in order.
        EXPECT_EQ(static_cast<float>(profile.profile_angle_min), std::min(saved.profile_angle[1], saved.profile_angle[c.n]));
        EXPECT_EQ(static_cast<float>(profile.profile_angle_max), std::max(saved.profile_angle[1], saved.profile_angle[c.n]));
        int wrong = 0;
        for (int i = 1; i <= c.n; ++i) {
            const float a = profile.profile_angle[i], b = saved.profile_angle[i];
            wrong += a != b;
            // Each angle must come back equal to the saved one, or one float step away towards it.
            ASSERT_TRUE(a == b || std::nextafter(a, b) == b) << i << " " << a << " " << b;
        }
        if (c.exact) {
            EXPECT_EQ(wrong, 0);
        }
        // raw intensities are the saved ones times 100, rounded to whole counts
        const double lo = profile.profile_int_min, hi = profile.profile_int_max;
        for (int i = 1; i <= c.n; i += 7)
            EXPECT_NEAR(lo + profile.profile_intensity[i] * (hi - lo) / 100, 100.0 * saved.profile_intensity[i], 0.5 + 1e-3) << i;
        const XyBlock ref = xylib_read(p, "cpi");
        ASSERT_EQ(ref.x.size(), static_cast<std::size_t>(c.n));
        for (int i = 1; i <= c.n; i += 7) {
            // xylib works its angles out from the written start and step, so they are checked only
            // to a relative 1e-5.
            EXPECT_NEAR(ref.x[i - 1], saved.profile_angle[i], 1e-5 * std::fabs(saved.profile_angle[i])) << i;
            EXPECT_EQ(ref.y[i - 1], std::nearbyint(100.0 * saved.profile_intensity[i])) << i;
        }
    }
}

// With one point, start and end are equal and the step is written as zero. The file has eleven
// lines: ten header lines and one count.
TEST_F(TextProfiles, CpiWriterOnePoint) {
    set_profile(1, 12.5L, 0.02L);
    const auto p = dir / "one.cpi";
    write_cpi_profile(p);
    const auto lines = lines_of(p);
    EXPECT_EQ(lines[1], " 12.500");
    EXPECT_EQ(lines[2], " 12.500");
    EXPECT_EQ(lines[3], "  0.000");
    EXPECT_EQ(lines.size(), 11u);
}

// Each path handed to a reader is the profile's own profile_file_name field. Both reads must still
// succeed with the right counts, and the writer must take a plain string path.
TEST_F(TextProfiles, ReadersTakeTheNameFromTheProfile) {
    profile.profile_file_name = save(std::string(kRietveldHead) + "5 1 8\r\n1 2 3 4\r\n").string();
    EXPECT_TRUE(test::load(read_rietveld_profile, profile.profile_file_name));
    EXPECT_EQ(profile.profile_count, 4);
    profile.profile_file_name = save(cpi_text("Cu", "SampleIdent Q", "1 2 3\r\n"), "p.cpi").string();
    EXPECT_TRUE(test::load(read_cpi_profile, profile.profile_file_name));
    EXPECT_EQ(profile.profile_count, 3);
    set_profile(3, 10, 0.02L);
    write_cpi_profile((dir / "saved.cpi").string());
    EXPECT_TRUE(std::filesystem::exists(dir / "saved.cpi"));
}

}  // namespace
}  // namespace torvan::test
