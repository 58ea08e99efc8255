// The text reports byte for byte against hand-checked fixtures, the raw units they give back
// (profile counts against xylib, peak intensities against the files they were read from),
// and the writing itself.
#include <cmath>

#include "byte_image.h"
#include "errors.h"
#include "number_text.h"
#include "peak_files.h"
#include "profile_files.h"
#include "profile_fixtures.h"
#include "space_groups.h"
#include "test_support.h"
#include "text_reports.h"

namespace torvan {
namespace {

using test::ByteImage;
using test::CoreTest;
using test::TempDir;

// Each test starts from the reset working data that CoreTest gives and gets its own empty folder,
// where every report of the test is written.
class TextReports : public CoreTest {
protected:
    // The folder and what the test wrote into it are removed when the test ends; with
    // TORVAN_SEED_DIR set, its files are first copied out as fuzz seeds.
    TempDir dir;
    // The report as written, bytes and all.
    std::string written(std::string_view name, const std::vector<std::string>& lines) {
        // Writes through write_report into the test's folder and reads the file back, so
        // expectations see the exact bytes, "\r\n" after every line included.
        return test::load_text(write_report(dir.path().string(), name, lines));
    }
};

// Fills the global profile with seven points from 20.00 to 20.12 in steps of 0.02, stored from
// index 1. With int_min 50 and int_max 250 each intensity maps to a whole count: 25 gives 2 x 25 +
// 50 = 100, 12.5 gives 75, and 1 gives 52, as the expected raw.out lines show.
void seven_point_profile() {
    TProfile& p = profile;
    p.profile_file_name = "/data/scans/quartz.raw";
    p.profile_title = "Quartz";
    p.profile_anode = "Cu";
    p.profile_ratio = 0.5;
    p.profile_lambda = 1.5418;
    p.profile_lambda1 = 1.54056;
    p.profile_lambda2 = 1.54439;
    p.profile_angle_min = 20;
    p.profile_angle_max = 20.12;
    // Raw counts 50 .. 250 scaled to 0 .. 100: count = 2 x intensity + 50.
    p.profile_int_min = 50;
    p.profile_int_max = 250;
    const float intensity[] = {0, 25, 50, 100, 12.5f, 62.5f, 1};
    p.profile_count = 7;
    for (int i = 1; i <= 7; ++i) {
        // The angles are computed in float, so 20.02 and the rest are not exact; the report's
        // three decimals hide the difference.
        p.profile_angle[i] = 20.0f + 0.02f * static_cast<float>(i - 1);
        p.profile_intensity[i] = intensity[i - 1];
    }
}

// The file name is printed without its folder. Each data line holds five points of 16 characters:
// the angle in 8 characters with three decimals and the count in 8 with none.
TEST_F(TextReports, RawOutForSevenPoints) {
    seven_point_profile();
    EXPECT_EQ(written(kRawReport, raw_out_lines()),
              "File name    :quartz.raw\r\n"
              "sample ID    :Quartz\r\n"
              "Anode        :Cu\r\n"
              "Ratio        :    0.50\r\n"
              "Lambda       : 1.54180\r\n"
              "Lambda1      : 1.54056\r\n"
              "Lambda2      : 1.54439\r\n"
              "Start angle  :   20.00\r\n"
              "Final angle  :   20.12\r\n"
              "Step Size    :   0.020\r\n"
              "Nb of points :       7\r\n"
              "  20.000      50  20.020     100  20.040     150  20.060     250  20.080      75\r\n"
              "  20.100     175  20.120      52\r\n");
}

// With five points a line, 7 points give lines of 80 and 32 characters and 11 give 80, 80 and 16.
// A count that fills its last line, such as 5 or 10, adds no empty line after it.
TEST_F(TextReports, RawOutHasFivePointsALineAndNoEmptyLastLine) {
    struct Case {
        int points;
        std::vector<std::size_t> line_lengths;  // of the data lines: 16 characters a point
    };
    const Case cases[] = {{1, {16}}, {5, {80}}, {7, {80, 32}}, {10, {80, 80}}, {11, {80, 80, 16}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        seven_point_profile();
        // Entries 1 to 12 get angles 31 to 42 and intensity 40. The scale left by
        // seven_point_profile turns 40 into a count of 2 x 40 + 50 = 130.
        for (int i = 1; i <= 12; ++i) {
            profile.profile_angle[i] = 30.0f + static_cast<float>(i);
            profile.profile_intensity[i] = 40;
        }
        profile.profile_count = c.points;
        const auto lines = raw_out_lines();
        // Eleven header lines, from "File name" to "Nb of points", come before the data lines.
        ASSERT_EQ(lines.size(), 11 + c.line_lengths.size());
        for (std::size_t j = 0; j < c.line_lengths.size(); ++j) EXPECT_EQ(lines[11 + j].size(), c.line_lengths[j]);
        // The last 16 characters are the last point; for 7 points that is "  37.000     130".
        EXPECT_EQ(lines.back().substr(lines.back().size() - 16), "  " + format_fixed(30 + c.points, 6, 3) + "     130");
    }
}

TEST_F(TextReports, OnePointProfileHasStepZero) {
    seven_point_profile();
    profile.profile_count = 1;  // entry 2 still holds an earlier point
    EXPECT_EQ(raw_out_lines()[9], "Step Size    :   0.000");
}

// A real scan read by the profile reader gives xylib's counts back, to the count.
TEST_F(TextReports, RawOutCountsAreTheFileCounts) {
    const auto data = test::shared_testdata();
    // The test needs the real scan files, so it is skipped rather than failed when the folder is
    // absent.
    if (data.empty()) GTEST_SKIP() << "no shared testdata folder beside the project";
    const auto file = data / "bruker_raw" / "pyxrd__brk_raw2.raw";
    ASSERT_TRUE(test::load(read_bruker_profile, file));
    // xylib reads the same file independently, giving the reference angles and counts to compare
    // with every point.
    const test::XyBlock ref = test::xylib_read(file, "bruker_raw");
    const auto lines = raw_out_lines();
    ASSERT_EQ(lines[10], "Nb of points :" + format_fixed(static_cast<double>(ref.y.size()), 8, 0));
    std::size_t point = 0;
    // Walks each data line in 16-character steps, counting points across lines. The ASSERT_LT
    // stops the walk before it indexes past the reference, and the final check shows that no point
    // was left out.
    for (std::size_t j = 11; j < lines.size(); ++j)
        for (std::size_t at = 0; at < lines[j].size(); at += 16, ++point) {
            ASSERT_LT(point, ref.y.size());
            EXPECT_EQ(lines[j].substr(at, 8), format_fixed(ref.x[point], 8, 3)) << point;
            EXPECT_EQ(lines[j].substr(at + 8, 8), format_fixed(ref.y[point], 8, 0)) << point;
        }
    EXPECT_EQ(point, ref.y.size());
}

void monoclinic_cell_with_three_reflections() {
    crystal.cell_file_name = "/data/cells/monazite.cry";
    crystal.system_code = "MONO";
    crystal.space_group = "C2/C";
    crystal.cell = {4.0, 5.25, 6.125, 90.0, 103.5, 90.0};
    work_values.work_lambda = 1.5406;
    work_values.start_dir = TORVAN_SOURCE_DIR "/data/spacegroups";
    ASSERT_TRUE(read_space_group());
    TCalcReflections& r = calc_refl;
    r.calc_count = 3;
    // k = -10 shows that a two-digit negative index fills its 3-character column, so the columns
    // run together as "0-10".
    const int16_t h[] = {1, -2, 0}, k[] = {1, 0, -10}, l[] = {0, 2, 1};
    // The Theta column is half of 2Theta: 28.75 / 2 = 14.375.
    const float d[] = {3.1f, 2.3094f, 0.5125f}, tt[] = {28.75f, 38.5f, 130.25f};
    for (int i = 1; i <= 3; ++i) {
        r.calc_h[i] = h[i - 1];
        r.calc_k[i] = k[i - 1];
        r.calc_l[i] = l[i - 1];
        r.calc_d[i] = d[i - 1];
        r.calc_2theta[i] = tt[i - 1];
    }
}

TEST_F(TextReports, IndxOutForAMonoclinicCell) {
    monoclinic_cell_with_three_reflections();
    EXPECT_EQ(written(kIndxReport, indx_out_lines()),
              "File name    :monazite.cry\r\n"
              "Space Group  :C2/C\r\n"
              "a            :  4.0000\r\n"
              "b            :  5.2500\r\n"
              "c            :  6.1250\r\n"
              "alpha        :  90.000\r\n"
              "beta         : 103.500\r\n"
              "gamma        :  90.000\r\n"
              "Lambda       : 1.54060\r\n"
              "Existence conditions:\r\n"
              "h+k=2n\r\n"
              "k=0,  l=2n\r\n"
              "Nb. of refl. :       3\r\n"
              "\r\n"
              "  N  h  k  l    Dhkl  2Theta   Theta\r\n"
              "  1  1  1  0  3.1000  28.750  14.375\r\n"
              "  2 -2  0  2  2.3094  38.500  19.250\r\n"
              "  3  0-10  1  0.5125 130.250  65.125\r\n");
    // A condition that decodes fully raises no message.
    EXPECT_TRUE(hooks.errors.empty());
}

// An undecodable token is written lowercased ("LN9" as "ln9") after the part that was decoded, and
// the report continues to its last reflection. The error box gets one message naming the raw
// token.
TEST_F(TextReports, IndxOutGoesOnAfterAConditionItCannotDecode) {
    monoclinic_cell_with_three_reflections();
    sg_conditions.cond_line_count = 2;
    sg_conditions.cond_lines[1] = "K=0 LN9";
    const auto lines = indx_out_lines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 9, lines.begin() + 14),
              std::vector<std::string>({"Existence conditions:", "h+k=2n", "k=0,  ln9", "Nb. of refl. :       3", ""}));
    // There are 18 lines: 9 header lines, the conditions title, 2 conditions, the count, a blank
    // line, the column header and 3 reflections.
    EXPECT_EQ(lines.size(), 18u);
    // The message is UTF-8. The literal is split after "\xA9" because the next character, 'c', is
    // a hex digit and would otherwise extend the escape.
    EXPECT_EQ(hooks.errors, std::vector<std::string>({"Condition d'extinction LN9 non d\xC3\xA9" "cod\xC3\xA9" "e"}));
}

// An intensity of 123456789 needs nine characters, so its field widens and runs into the angle
// ("20.860123456789"). The 8.25 is printed with no decimals, as 8, and the peak count is printed
// unpadded.
TEST_F(TextReports, DifOutForThreeTypedPeaksWidensAWideIntensity) {
    TPeakList& p = peaks;
    p.peak_file_name = "/data/quartz.dif";
    p.peak_title = "Quartz";
    p.peak_anode = "Cu";
    p.peak_ratio = 0.5;
    p.peak_lambda = 1.5418;
    p.peak_lambda1 = 1.54056;
    p.peak_lambda2 = 1.54439;
    p.peak_count = 3;
    const double angle[] = {20.86, 26.64, 36.545}, intensity[] = {123456789, 100, 8.25};
    for (int i = 1; i <= 3; ++i) {
        p.peak_angle[i] = angle[i - 1];
        p.peak_intensity[i] = intensity[i - 1];
    }
    EXPECT_EQ(written(kDifReport, dif_out_lines()),
              "File name    :quartz.dif\r\n"
              "sample ID    :Quartz\r\n"
              "Anode        :Cu\r\n"
              "Ratio        :    0.50\r\n"
              "Lambda       : 1.54180\r\n"
              "Lambda1      : 1.54056\r\n"
              "Lambda2      : 1.54439\r\n"
              "Nb of peaks  : 3\r\n"
              "\r\n"
              "  N  2Theta  Intensity\r\n"
              "  1  20.860123456789\r\n"
              "  2  26.640     100\r\n"
              "  3  36.545       8\r\n");
}

// Every peak file gives its own intensities back, whether or not the reader scaled them.
TEST_F(TextReports, DifOutGivesTheIntensitiesOfThePeakFile) {
    // The byte filler is 0xEE, so any field the reader takes from an unwritten place holds no
    // zeros. The three floats after the anode text are K-alpha1, K-alpha2 and the ratio, and the
    // i16 written at 262 is the record count, 3.
    ByteImage dif2(352, 0xEE);  // DIF2: title at 8, radiation at 188, H at 256, N at 262, records at 352
    dif2.text(0, "DIF2").text(8, "Corundum").text(188, "Cu").f32(190, 1.54056f).f32(194, 1.54439f).f32(198, 0.5f);
    dif2.i16(256, 96).i16(262, 3).resize(352);
    const float dif_peaks[][2] = {{25.5f, 1234.25f}, {35.25f, 800}, {43.5f, 20}};
    // Records are 16 bytes: the angle at +0 and the intensity at +4. resize grows the image to
    // cover each record as it is written.
    for (std::size_t i = 0; i < 3; ++i) dif2.f32(352 + 16 * i, dif_peaks[i][0]).f32(356 + 16 * i, dif_peaks[i][1]).resize(368 + 16 * i);
    dif2.save(dir / "corundum.dif");

    ByteImage di(250);  // .di: anode 85, radiation 94/102/110, title 146, records of 12 bytes at 250
    di.u8(85, 0).f64(94, 1.54056).f64(102, 1.54439).f64(110, 0.5).text(146, "Corundum");
    // As the expected rows show, the stored angle reads back divided by 200: 5100 gives 25.500.
    // Intensities come back as stored.
    const int16_t di_peaks[][2] = {{5100, 3000}, {7050, 150}, {8700, 7}};
    for (std::size_t i = 0; i < 3; ++i) di.i16(250 + 12 * i, di_peaks[i][0]).i16(254 + 12 * i, di_peaks[i][1]).resize(262 + 12 * i);
    di.save(dir / "corundum.di");

    // XFIT with "Th2" after "Code": no intensity column, every peak 100, never scaled.
    const std::string pad(42, ' ');
    // The 42 spaces put each angle under the "Th2" heading.
    test::save_text(dir / "corundum.txt",
                    "  Peak  Code    d-spacing   Th2      FWHM   \r\n" + pad + "25.5\r\n" + pad + "35.25\r\n");

    struct Case {
        const char* file;
        ReadResult<PeakFileData> (*reader)(torvan::Bytes);
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"corundum.dif", read_bruker_peaks, {"  1  25.500    1234", "  2  35.250     800", "  3  43.500      20"}},
        {"corundum.di", read_philips_peaks, {"  1  25.500    3000", "  2  35.250     150", "  3  43.500       7"}},
        {"corundum.txt", read_xfit_peaks, {"  1  25.500     100", "  2  35.250     100"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // When loading fails, the last error message is printed with the failure.
        ASSERT_TRUE(test::load(c.reader, dir / c.file)) << (hooks.errors.empty() ? "" : hooks.errors.back());
        const auto lines = dif_out_lines();
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 10, lines.end()), c.rows);
    }
}

TEST_F(TextReports, ReportIsWrittenAnewAndAMissingFolderIsAnError) {
    // An older 500-byte file of the report's name must be replaced whole, not overwritten from the
    // start. An empty line is written as a bare "\r\n".
    test::save_text(dir / "dif.out", std::string(500, 'x'));
    EXPECT_EQ(written(kDifReport, {"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_THROW(write_report((dir / "no such folder").string(), kDifReport, {"a"}), IoError);
}

// A stale link of a report's name (to a file or a folder) is replaced by the report; what it
// named is never written.
TEST_F(TextReports, AReportReplacesALinkOfItsNameAndNeverWritesThroughIt) {
    namespace fs = std::filesystem;
    TempDir other;
    test::save_text(other / "precious.txt", "keep me");
    // The three links cover a link to a file, a link to a folder and a link to nothing.
    fs::create_symlink(other / "precious.txt", dir / "dif.out");
    fs::create_symlink(other.path(), dir / "indx.out");
    fs::create_symlink(other / "missing.txt", dir / "raw.out");
    for (std::string_view name : {kDifReport, kIndxReport, kRawReport}) {
        EXPECT_EQ(written(name, {"a"}), "a\r\n") << name;
        EXPECT_FALSE(fs::is_symlink(dir / std::string(name))) << name;
        EXPECT_TRUE(fs::is_regular_file(dir / std::string(name))) << name;
    }
    // Afterwards the targets are untouched: the file keeps its text, the missing target is not
    // created, nothing appears in the linked folder, and the other folder holds one entry.
    EXPECT_EQ(test::load_text(other / "precious.txt"), "keep me");
    EXPECT_FALSE(fs::exists(other / "missing.txt"));
    EXPECT_FALSE(fs::exists(other / "indx.out"));
    EXPECT_EQ(std::distance(fs::directory_iterator(other.path()), fs::directory_iterator()), 1);
}

TEST_F(TextReports, AFolderOfTheReportsNameIsAnErrorAndStays) {
    // A real folder of the report's name is not removed to make room: write_report throws IoError
    // and the folder stays.
    std::filesystem::create_directory(dir / "dif.out");
    EXPECT_THROW(write_report(dir.path().string(), kDifReport, {"a"}), IoError);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "dif.out"));
}

TEST_F(TextReports, AnEmptyListIsNoReport) {
    // The menu refuses first; a builder called anyway never reads past its list.
    EXPECT_THROW(raw_out_lines(), RangeError);
    EXPECT_THROW(indx_out_lines(), RangeError);
    EXPECT_THROW(dif_out_lines(), RangeError);
}

}  // namespace
}  // namespace torvan
