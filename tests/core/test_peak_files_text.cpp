// XFIT .txt and WINFIT .dat peak files, and the .prn column writer.
#include <fstream>
#include <string>
#include <vector>

#include "text_scan.h"
#include "number_text.h"
#include "peak_files.h"
#include "previous_peaks.h"
#include "test_support.h"

namespace torvan {
namespace {

// A peak list that a refused file must leave exactly as it is.
void load_previous_list() {
    // Known list named old.txt, so refusals can be checked against it and successful reads against
    // its radiation fields.
    test::load_previous_peak_list("old.txt");
}

// An XFIT "Th2" line: 42 characters of other columns, then the 2-theta and more.
std::string th2_line(const std::string& angle) {
    // Other columns of the row; the size check guards the 42-character offset after which the Th2
    // layout finds the angle.
    std::string line = "  1  K1   12.345  0.0123   3.5512   0.2211";
    EXPECT_EQ(line.size(), 42u);
    // The columns after the angle must not become part of it.
    return line + angle + "   0.05  77";
}

// An XFIT fixed-column line: 2-theta in columns 23-29, intensity in columns 57-66,
// other numbers around them.
std::string fixed_line(const std::string& angle7, const std::string& intensity10) {
    // An 80-character line of blanks with each field placed by zero-based offset: offset 22 is
    // column 23.
    std::string line(80, ' ');
    line.replace(0, 6, "  Pk 1");
    line.replace(10, 8, "0.020011");        // columns 11-18
    line.replace(22, 7, angle7);            // columns 23-29
    line.replace(31, 9, "3.5512345");       // columns 32-40
    // Ten-character intensity field, right-aligned in the cases.
    line.replace(56, 10, intensity10);      // columns 57-66
    line.replace(68, 6, "999.99");          // columns 69-74
    return line;
}

// Code stands before Th2: this header selects the Th2 layout.
const std::string kTh2Header = "  Peak  Code    d-spacing   Th2      FWHM   ";
// Th2 stands before Code: this header selects fixed columns.
const std::string kFixedHeader = "  Peak   Th2   2-Theta  d   Code  Intensity";

// Expected list: raw angles, scaled intensities, the raw or implied maximum and the plotted range.
struct Expected {
    std::vector<double> angle;
    std::vector<double> intensity;
    double int_max, range_min, range_max;
};

class TextPeakFiles : public test::CoreTest {
protected:
    std::filesystem::path write(const std::string& name, const std::string& text) {
        const auto p = dir / name;
        // Binary mode keeps the line ends exactly as each case writes them.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    void expect_list(const Expected& e) {
        ASSERT_EQ(peaks.peak_count, static_cast<int>(e.angle.size()));
        for (std::size_t i = 0; i < e.angle.size(); ++i) {
            EXPECT_DOUBLE_EQ(peaks.peak_angle[static_cast<long>(i + 1)], e.angle[i]) << i + 1;
            // A tolerance because the intensities pass through scaling.
            EXPECT_NEAR(peaks.peak_intensity[static_cast<long>(i + 1)], e.intensity[i], 1e-5) << i + 1;
        }
        EXPECT_NEAR(peaks.peak_int_max, e.int_max, 1e-4);
        EXPECT_DOUBLE_EQ(peaks.peak_angle_min, e.range_min);
        EXPECT_DOUBLE_EQ(peaks.peak_angle_max, e.range_max);
    }
    test::TempDir dir;
};

// Ends every line, the last included, with CR LF.
std::string crlf(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

struct XfitCase {
    const char* name;
    std::string text;
    Expected expected;
};

TEST_F(TextPeakFiles, ReadsBothXfitLayouts) {
    // The range runs from the lower of the first and last angle minus 2 to the higher plus 2,
    // capped at 179; fixed-column lines whose angle or intensity is not a number, or whose
    // intensity is 0 or blank, are skipped, while a negative intensity is kept and scaled, so
    // -617.25 of a 1234.5 maximum gives -50.
    const XfitCase cases[] = {
        // "Code" before "Th2": every intensity 100, no scaling; last + 2 = 183 capped to 179.
        {"Th2 layout", crlf({kTh2Header, th2_line("30.5"), th2_line("20.25"), th2_line("181.0")}),
         {{30.5, 20.25, 181.0}, {100, 100, 100}, 100, 28.5, 179}},
        {"Th2, last peak below the first", crlf({kTh2Header, th2_line("50"), th2_line("60"), th2_line("20")}),
         {{50, 60, 20}, {100, 100, 100}, 100, 18, 52}},
        {"Th2 alone in the header", crlf({"  Th2 ", th2_line("+2.5E1"), th2_line("87.5")}),
         {{25, 87.5}, {100, 100}, 100, 23, 89.5}},
        // Blank and short lines hold no peak, wherever they stand.
        {"Th2 blank lines, short line, Ctrl-Z",
         crlf({kTh2Header, th2_line("30.5"), "", "  end of table", std::string(42, ' '), th2_line("40"), "", ""}) +
             "\x1A" + th2_line("50") + "\r\n",
         {{30.5, 40}, {100, 100}, 100, 28.5, 42}},
        {"Th2 with LF and CR line ends", kTh2Header + "\n" + th2_line("10") + "\r" + th2_line("12") + "\n",
         {{10, 12}, {100, 100}, 100, 8, 14}},
        // "Th2" before "Code": fixed columns, scaled so that the strongest is 100.
        {"fixed columns",
         crlf({kFixedHeader, fixed_line("2Theta ", " Intensity"), fixed_line(" 30.000", "        50"),
               fixed_line(" 20.000", "       200"), "", fixed_line(" 35.000", "       0.0"),
               fixed_line(" 36.000", "          "), fixed_line(" 37.000", "     12.5x"),
               fixed_line(" 40.000", "     1E+02")}),
         {{30, 20, 40}, {25, 100, 50}, 200, 28, 42}},
        {"fixed columns, neither word in the header; 181 capped to 179",
         crlf({"Peak list", fixed_line("  10.25", "   -617.25"), fixed_line("  179.0", "    1234.5")}),
         {{10.25, 179}, {-50, 100}, 1234.5, 8.25, 179}},
        {"fixed columns, Code alone; 178 + 2 capped to 179",
         crlf({"Code", fixed_line(" 15.000", "         7"), fixed_line("178.000", "        14")}),
         {{15, 178}, {50, 100}, 14, 13, 179}},
        {"fixed columns, 88 gives 90 (no WINFIT cap)", crlf({"x", fixed_line(" 88.000", "         1")}),
         {{88}, {100}, 1, 86, 90}},
        {"fixed columns, short lines and tabs count as one column",
         crlf({"", std::string(22, '\t') + " 12.500" + std::string(27, '\t') + "         9", "short"}),
         {{12.5}, {100}, 9, 10.5, 14.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load_previous_list();
        const TPeakList before = peaks;
        // On failure the first reported error is printed to explain it.
        ASSERT_TRUE(test::load(read_xfit_peaks, write("x.txt", c.text))) << (hooks.errors.empty() ? "" : hooks.errors[0]);
        EXPECT_TRUE(hooks.errors.empty());
        expect_list(c.expected);
        // Neither layout carries a title or radiation: the previous file's title goes.
        EXPECT_EQ(peaks.peak_title, "");
        EXPECT_EQ(peaks.peak_anode, before.peak_anode);
        EXPECT_EQ(peaks.peak_lambda, before.peak_lambda);
        EXPECT_EQ(peaks.peak_lambda1, before.peak_lambda1);
        EXPECT_EQ(peaks.peak_lambda2, before.peak_lambda2);
        EXPECT_EQ(peaks.peak_ratio, before.peak_ratio);
    }
}

TEST_F(TextPeakFiles, XfitRawMaximumIsKeptInFixedColumnsOnly) {
    ASSERT_TRUE(test::load(read_xfit_peaks, write("a.txt", crlf({kTh2Header, th2_line("30")}))));
    // The Th2 layout carries no intensities, so every peak and the maximum are 100; fixed columns
    // keep the raw largest value.
    EXPECT_EQ(peaks.peak_int_max, 100.0);
    ASSERT_TRUE(test::load(read_xfit_peaks, write("b.txt", crlf({kFixedHeader, fixed_line(" 30.000", "     250.0")}))));
    EXPECT_EQ(peaks.peak_int_max, 250.0);
}

TEST_F(TextPeakFiles, XfitCapacityIsFiveHundredPeaks) {
    // 500 peaks in each layout are accepted; the fixed list also carries a trailing line with no
    // number in it.
    std::vector<std::string> fixed{kFixedHeader}, th2{kTh2Header};
    for (int i = 0; i < 500; ++i) {
        fixed.push_back(fixed_line(" 10.000", "        10"));
        th2.push_back(th2_line("10"));
    }
    fixed.push_back(fixed_line("  Total", "          "));  // dropped: not a 501st peak
    ASSERT_TRUE(test::load(read_xfit_peaks, write("500.txt", crlf(fixed))));
    EXPECT_EQ(peaks.peak_count, 500);
    ASSERT_TRUE(test::load(read_xfit_peaks, write("500t.txt", crlf(th2))));
    EXPECT_EQ(peaks.peak_count, 500);
}

struct RefusalCase {
    const char* name;
    std::string text;
    std::string message;
};

TEST_F(TextPeakFiles, RefusedXfitFilesLeaveThePreviousListIntact) {
    // 501 numeric lines in each layout, one past the capacity.
    std::vector<std::string> fixed501{kFixedHeader}, th2_501{kTh2Header};
    for (int i = 0; i < 501; ++i) {
        fixed501.push_back(fixed_line(" 10.000", "        10"));
        th2_501.push_back(th2_line("10"));
    }
    const RefusalCase cases[] = {
        {"empty file", "", "The file holds no peak."},
        {"Th2 header alone", crlf({kTh2Header}), "The file holds no peak."},
        {"Th2 blank lines only", crlf({kTh2Header, "", ""}), "The file holds no peak."},
        {"Th2 bad number", crlf({kTh2Header, th2_line("30"), th2_line("20.5x")}),
         "Invalid number in line 3: 20.5x"},
        {"Th2 501 peaks", crlf(th2_501), "The file holds more than 500 peaks; at most 500 can be read."},
        {"fixed columns without peaks", crlf({kFixedHeader, "", fixed_line("2Theta ", " Intensity")}),
         "The file holds no peak."},
        {"fixed columns, negative intensities only", crlf({kFixedHeader, fixed_line(" 30.000", "        -5")}),
         "No peak of the file has a positive intensity."},
        {"fixed columns 501 peaks", crlf(fixed501), "The file holds more than 500 peaks; at most 500 can be read."},
        {"fixed columns, intensity beyond a float", crlf({kFixedHeader, fixed_line(" 30.000", "    1e+300")}),
         "The file holds a value out of range."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load_previous_list();
        const auto read = [](const std::filesystem::path& p) { return test::load(read_xfit_peaks, p); };
        test::expect_refused_unchanged(hooks, read, write("bad.txt", c.text), c.message);
    }
}

struct WinfitCase {
    const char* name;
    std::string text;
    Expected expected;
    std::string title;
};

// Tab-separated header holding Position, the word the reader needs to accept a WINFIT file.
const std::string kWinfitHeader = "Sample\tPosition\td\tFWHM\tBeta\tIntensity\tArea";

// A line is a name up to its first blank, then numbers split by blanks, tabs or commas, read with
// the line's last character removed: the first is the angle and the fifth the intensity; the range
// follows the first and last peaks as for XFIT, with both ends capped at 89.
TEST_F(TextPeakFiles, ReadsWinfitFiles) {
    const WinfitCase cases[] = {
        // The line's last character (the 9) is never one of the numbers.
        {"worked line", crlf({kWinfitHeader, "Q12 20.5 3.2 0.1 7 1500 9"}), {{20.5}, {100}, 1500, 18.5, 22.5}, "Q12"},
        {"tabs, commas; the last line's name stays; blank lines hold no peak",
         crlf({"  Position of peaks, Sample Q", "Q12\t20.5\t3.2\t0.1\t7\t1500\t9", "",
               "  Q13 30.25,1.1,0.1,7,750,9  ", "", ""}),
         {{20.5, 30.25}, {100, 50}, 1500, 18.5, 32.25}, "Q13"},
        {"cap: 88 + 2 becomes 89", crlf({kWinfitHeader, "a 50 0 0 0 10 x", "b 88 0 0 0 20 x"}),
         {{50, 88}, {50, 100}, 20, 48, 89}, "b"},
        // Every peak past the cap: the range shrinks to the cap instead of turning over (177..89).
        {"cap: 179 + 2 becomes 89, and so does 177", crlf({kWinfitHeader, "a 179 0 0 0 10 x"}),
         {{179}, {100}, 10, 89, 89}, "a"},
        // A last peak below the first: the range runs from the lower to the higher of the two.
        {"last below first", crlf({kWinfitHeader, "a 40 0 0 0 10 x", "b 20 0 0 0 20 x", "c 30 0 0 0 20 x"}),
         {{40, 20, 30}, {50, 100, 100}, 20, 28, 42}, "c"},
        {"87.5 + 2 stays 89.5", crlf({kWinfitHeader, "a 87.5 0 0 0 10 x"}), {{87.5}, {100}, 10, 85.5, 89.5}, "a"},
        // Fewer than five numbers: the intensity is 0.
        {"short of the fifth number", crlf({kWinfitHeader, "a 20 1 2 x", "b 30 0 0 0 8 x"}),
         {{20, 30}, {0, 100}, 8, 18, 32}, "b"},
        // Without a trailing column the last digit of the intensity is lost, as the layout has it.
        {"last character dropped", crlf({kWinfitHeader, "a 20 0 0 0 1500"}), {{20}, {100}, 150, 18, 22}, "a"},
        {"no blank: no name, whole line", crlf({kWinfitHeader, "20,1,2,3,40"}), {{20}, {100}, 40, 18, 22}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load_previous_list();
        const TPeakList before = peaks;
        ASSERT_TRUE(test::load(read_winfit_peaks, write("w.dat", c.text))) << (hooks.errors.empty() ? "" : hooks.errors[0]);
        EXPECT_TRUE(hooks.errors.empty());
        expect_list(c.expected);
        // The title is the name on the last peak line, and empty when that line has no blank.
        EXPECT_EQ(peaks.peak_title, c.title);
        EXPECT_EQ(peaks.peak_anode, before.peak_anode);  // no radiation in the file
        EXPECT_EQ(peaks.peak_lambda1, before.peak_lambda1);
        EXPECT_EQ(peaks.peak_ratio, before.peak_ratio);
    }
}

TEST_F(TextPeakFiles, RefusedWinfitFilesLeaveThePreviousListIntact) {
    // Fifty lines fit the WINFIT limit; the fifty-first makes the second list one too many.
    std::vector<std::string> fifty{kWinfitHeader}, fifty_one{kWinfitHeader};
    for (int i = 0; i < 51; ++i) {
        const std::string line = "s" + std::to_string(i) + " " + std::to_string(10 + i) + " 0 0 0 5 x";
        if (i < 50) fifty.push_back(line);
        fifty_one.push_back(line);
    }
    load_previous_list();
    ASSERT_TRUE(test::load(read_winfit_peaks, write("50.dat", crlf(fifty))));
    EXPECT_EQ(peaks.peak_count, 50);

    // The header test is case-sensitive and needs Position even when Sample is present; a bad
    // number or a name with no numbers gives decode error.
    const RefusalCase cases[] = {
        {"no Position", crlf({"Sample  Angle  I", "a 20 0 0 0 10 x"}), "It seems not a WINFIT file!"},
        {"lower case words", crlf({"sample position", "a 20 0 0 0 10 x"}), "It seems not a WINFIT file!"},
        {"empty file", "", "It seems not a WINFIT file!"},
        {"last number not a number", crlf({kWinfitHeader, "a 20 0 0 0 10 x", "b 21 0 0 0 abc x"}), "decode error"},
        {"a name and no number", crlf({kWinfitHeader, "a 20 0 0 0 10 x", "b x"}), "decode error"},
        {"51 data lines", crlf(fifty_one), "A WINFIT file holds at most 50 peaks."},
        {"header alone", crlf({kWinfitHeader, ""}), "The file holds no peak."},
        {"no positive intensity", crlf({kWinfitHeader, "a 20 0 0 0 0 x", "b 21 0 0 0 -4 x"}),
         "No peak of the file has a positive intensity."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load_previous_list();
        const auto read = [](const std::filesystem::path& p) { return test::load(read_winfit_peaks, p); };
        test::expect_refused_unchanged(hooks, read, write("bad.dat", c.text), c.message);
    }
}

TEST_F(TextPeakFiles, MissingFilesAreReportedAndChangeNothing) {
    load_previous_list();
    peaks.peak_file_name = (dir / "absent.txt").string();
    const TPeakList before = peaks;
    EXPECT_FALSE(test::load(read_xfit_peaks, peaks.peak_file_name));
    EXPECT_FALSE(test::load(read_winfit_peaks, peaks.peak_file_name));
    ASSERT_EQ(hooks.errors.size(), 2u);
    // errors[1] is the WINFIT reader's report; both readers fail on the missing file without
    // touching the list.
    EXPECT_NE(hooks.errors[1].find("absent.txt"), std::string::npos);
    EXPECT_TRUE(peaks == before);
}

TEST_F(TextPeakFiles, ColumnFileHoldsOneRightAlignedAngleALine) {
    // Covers rounding, a value needing no padding, a negative one and one wider than eight
    // characters.
    const double angles[] = {5.5, 123.4567, 0.0625, -1.25, 12345.6789};
    peaks.peak_count = 5;
    for (int i = 0; i < 5; ++i) {
        peaks.peak_angle[i + 1] = angles[i];
        peaks.peak_intensity[i + 1] = 10.0 * (i + 1);
    }
    peaks.peak_angle[6] = 77.0;  // beyond the count: not written
    peaks.peak_file_name = (dir / "peaks.prn").string();
    const TPeakList before = peaks;
    write_column_peaks(peaks.peak_file_name);
    // Three decimals right-aligned to eight characters, one CR LF per line; 12345.679 needs nine
    // characters and is written whole.
    const auto bytes = test::file_bytes(dir / "peaks.prn");
    // 0.0625 is an exact half at the third decimal: to even.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "   5.500\r\n 123.457\r\n   0.062\r\n  -1.250\r\n12345.679\r\n");
    // This writer, unlike the .dif writer, reports no success message.
    EXPECT_TRUE(hooks.infos.empty());
    EXPECT_TRUE(peaks == before);

    // An empty list rewrites the file to zero bytes.
    peaks.peak_count = 0;
    write_column_peaks(peaks.peak_file_name);
    EXPECT_EQ(test::file_bytes(dir / "peaks.prn").size(), 0u);

    peaks.peak_file_name = (dir / "no-such-folder" / "p.prn").string();
    EXPECT_THROW(write_column_peaks(peaks.peak_file_name), IoError);
}

// The two writers on one list; the .dif reads back to the same peaks.
TEST_F(TextPeakFiles, DifAndPrnWrittenFromOneListAgree) {
    // work_lambda becomes the .dif K-alpha1, which reads back as a float.
    work_values.work_lambda = 1.5418;
    peaks.peak_count = 3;
    const double angles[] = {28.442, 47.303, 56.122};
    const double intensities[] = {100, 55, 30};
    for (int i = 0; i < 3; ++i) {
        peaks.peak_angle[i + 1] = angles[i];
        peaks.peak_intensity[i + 1] = intensities[i];
    }
    peaks.peak_file_name = (dir / "si.prn").string();
    write_column_peaks(peaks.peak_file_name);
    peaks.peak_file_name = (dir / "si.dif").string();
    write_bruker_peaks(peaks.peak_file_name);
    reset_working_data();
    peaks.peak_file_name = (dir / "si.dif").string();
    ASSERT_TRUE(test::load(read_bruker_peaks, peaks.peak_file_name));
    ASSERT_EQ(peaks.peak_count, 3);
    const auto lines = read_text_lines(dir / "si.prn");
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // Angles return float-rounded; intensities return as written because the largest is 100
        // and scaling leaves them unchanged.
        EXPECT_EQ(peaks.peak_angle[i + 1], static_cast<float>(angles[i]));
        EXPECT_EQ(peaks.peak_intensity[i + 1], intensities[i]);
        double from_prn = 0;
        // Each .prn line must parse as one number, its leading blanks included.
        ASSERT_EQ(convert_real(lines[static_cast<std::size_t>(i)], from_prn), 0);
        // 5e-4 covers the three-decimal rounding of the .prn plus the float rounding of the .dif
        // angle.
        EXPECT_NEAR(from_prn, peaks.peak_angle[i + 1], 5e-4);
    }
    EXPECT_EQ(peaks.peak_lambda1, 1.5418f);
}

}  // namespace
}  // namespace torvan
