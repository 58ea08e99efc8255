// Bruker .dif and Philips .di peak files. Every fixture is built here byte by byte at the
// offsets of the published layouts, independent of the reader's own code.
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "byte_image.h"
#include "file_output.h"
#include "peak_files.h"
#include "previous_peaks.h"
#include "test_support.h"

namespace torvan {
namespace {

using test::ByteImage;

// Angle and raw intensity of one record before the layout stores it; DIF2 and .di fixtures keep
// less precision than these doubles.
struct Peak {
    double angle;
    double intensity;
};

// The strongest peak stands in the middle and the last angle lies above the first, so scaling
// gives 25, 100, 50 and the range 28..42 comes from the first and last records, not from the
// extremes 20 and 40.
const std::vector<Peak> kThreePeaks{{30.0, 50.0}, {20.0, 200.0}, {40.0, 100.0}};

// DIF2: records at 352, or at 256 + H when H > 96; 16 bytes: f32 2-theta, f32 I, 8 skipped.
ByteImage dif2(const std::vector<Peak>& peaks_in, int16_t h = 96, std::optional<int16_t> n = {}) {
    // Header image of 352 bytes, which is the record start whenever H is 96 or less; the fields
    // written below overlay the filler.
    ByteImage f(352, 0xEE);  // skipped bytes hold noise
    // The 32 blanks clear the title field; the title then starts with a blank and a tab and ends
    // with a control byte and a blank, which the reader must trim while keeping the double blank
    // inside.
    f.text(0, "DIF2").text(8, std::string(32, ' ')).text(8, " \tQuartz  sample\x01 ");
    // Two-letter anode at 188, then K-alpha1, K-alpha2 and their ratio as 32-bit floats; DIF2
    // carries no mean wavelength, so peak_lambda reads back 0.
    f.text(188, "Cu").f32(190, 1.54056f).f32(194, 1.54439f).f32(198, 0.5f);
    // H at 256 and the announced count at 262; n lets a case announce a count that differs from
    // the records actually written.
    f.i16(256, h).i16(262, n.value_or(static_cast<int16_t>(peaks_in.size())));
    // H of 100 puts the records at 356; H of 96, 50 or any lower value keeps them at 352.
    const std::size_t first = h > 96 ? 256 + static_cast<std::size_t>(h) : 352;
    // Sets the image length to the first record's offset, so record i lands at first + 16 i.
    f.resize(first);
    for (std::size_t i = 0; i < peaks_in.size(); ++i) {
        f.f32(first + 16 * i, static_cast<float>(peaks_in[i].angle));
        f.f32(first + 16 * i + 4, static_cast<float>(peaks_in[i].intensity));
        f.text(first + 16 * i + 8, "        ");
    }
    return f;
}

// DIF1: records at 1016 + X (X > 0) or 1016; 24 bytes: f64 2-theta, f32 I, 12 skipped.
ByteImage dif1(const std::vector<Peak>& peaks_in, int32_t x = 0, std::optional<int32_t> n = {}) {
    // DIF1 header image of 1016 bytes with the same filler.
    ByteImage f(1016, 0xEE);
    // Title field of 60 blanks at 326 with the title at 330; its trailing blanks must not reach
    // peak_title.
    f.text(0, "DIF1").text(326, std::string(60, ' ')).text(330, "Corundum NIST");
    // Only the first two characters of CoKa become the anode; K-alpha1 at 624, K-alpha2 at 632 and
    // the ratio at 648 are doubles, while the values at 616 and 640 are not among the
    // expectations.
    f.text(608, "CoKa").f64(616, 9.99).f64(624, 1.78897).f64(632, 1.79285).f64(640, 7.0).f64(648, 0.5);
    // Peak count as a 32-bit integer at 720; the double at 736 is not among the expected values.
    f.i32(720, n.value_or(static_cast<int32_t>(peaks_in.size()))).f64(736, 123.0);
    // The double at 960 is what peak_lambda must read; X at 968 moves the records only when
    // positive.
    f.f64(960, 1.7902).i32(968, x);
    // X of 8 gives 1024; X of 0 or -4 keeps 1016.
    const std::size_t first = 1016 + (x > 0 ? static_cast<std::size_t>(x) : 0);
    f.resize(first);
    for (std::size_t i = 0; i < peaks_in.size(); ++i) {
        f.f64(first + 24 * i, peaks_in[i].angle);
        f.f32(first + 24 * i + 8, static_cast<float>(peaks_in[i].intensity));
        // Three 16-bit sevens and six letters fill the skipped bytes, so reading at a wrong offset
        // or record size would not give the expected values.
        f.i16(first + 24 * i + 12, 7).i16(first + 24 * i + 14, 7).i16(first + 24 * i + 16, 7);
        f.text(first + 24 * i + 18, "xxxxxx");
    }
    return f;
}

// .di: records from 250 to the end; 12 bytes: i16 A (2-theta = A x 0.005), i16 skipped,
// i16 intensity, 6 skipped.
struct DiRecord {
    int16_t a;
    int16_t intensity;
};

ByteImage di(const std::vector<DiRecord>& recs, uint8_t anode = 0, uint16_t date = 0x2265) {
    ByteImage f(250, 0xEE);
    // Anode code at 85, then K-alpha1, K-alpha2 and ratio as doubles and the date word at 122; no
    // count field exists, so the file length alone fixes how many 12-byte records follow 250.
    f.u8(85, anode).f64(94, 1.54056).f64(102, 1.54439).f64(110, 0.5).u16(122, date);
    f.text(146, "  Silicon  powder    ");
    for (std::size_t i = 0; i < recs.size(); ++i) {
        // The -9 between angle and intensity, and 1, 2, 3 after it, fill the skipped words with
        // values the reader must ignore.
        f.i16(250 + 12 * i, recs[i].a).i16(250 + 12 * i + 2, -9).i16(250 + 12 * i + 4, recs[i].intensity);
        f.i16(250 + 12 * i + 6, 1).i16(250 + 12 * i + 8, 2).i16(250 + 12 * i + 10, 3);
    }
    return f;
}

// A peak list that a refused file must leave exactly as it is.
void load_previous_list() {
    // Sets a known list named old.dif and a work title, so a case can prove that a successful read
    // neither renames the list nor touches the title, and that a refusal changes nothing.
    test::load_previous_peak_list("old.dif");
    crystal.work_title = "old work";
}

// Each test gets its own temporary directory; write saves an image there and returns its path,
// overwriting when a name repeats.
class BinaryPeakFiles : public test::CoreTest {
protected:
    std::filesystem::path write(const std::string& name, const ByteImage& b) {
        const auto p = dir / name;
        b.save(p);
        return p;
    }
    test::TempDir dir;
};

// One well-formed file and the list state the Bruker reader must leave: raw angles, scaled
// intensities, header strings, wavelengths, raw maximum and plotted range.
struct ValidCase {
    const char* name;
    ByteImage file;
    std::vector<double> angle;
    std::vector<double> intensity;
    std::string title;
    std::string anode;
    double lambda, lambda1, lambda2, ratio;
    double int_max, range_min, range_max;
};

TEST_F(BinaryPeakFiles, ReadsEveryDifLayoutAtItsOffsets) {
    // Raw intensities 50, 200, 100 scaled so that the strongest becomes 100.
    const std::vector<double> scaled{25, 100, 50};
    const std::vector<double> angles{30, 20, 40};
    // The DIF1 rows' last peak lies below their first: the range runs from 8.5 - 2 to 12.35 + 2.
    const ValidCase cases[] = {
        {"DIF2 H=96: records at 352", dif2(kThreePeaks), angles, scaled, "Quartz  sample", "Cu", 0, 1.54056f,
         1.54439f, 0.5f, 200, 28, 42},
        {"DIF2 H=100: records at 356", dif2(kThreePeaks, 100), angles, scaled, "Quartz  sample", "Cu", 0,
         1.54056f, 1.54439f, 0.5f, 200, 28, 42},
        {"DIF2 H=50: records at 352", dif2(kThreePeaks, 50), angles, scaled, "Quartz  sample", "Cu", 0, 1.54056f,
         1.54439f, 0.5f, 200, 28, 42},
        {"DIF1 X=0: records at 1016, mean from 960", dif1({{12.3456789012345, 7.0}, {8.5, 14.0}}), {12.3456789012345, 8.5},
         {50, 100}, "Corundum NIST", "Co", 1.7902, 1.78897, 1.79285, 0.5, 14, 6.5, 14.3456789012345},
        {"DIF1 X=8: records at 1024", dif1({{12.3456789012345, 7.0}, {8.5, 14.0}}, 8), {12.3456789012345, 8.5},
         {50, 100}, "Corundum NIST", "Co", 1.7902, 1.78897, 1.79285, 0.5, 14, 6.5, 14.3456789012345},
        {"DIF1 X=-4: records at 1016", dif1({{12.3456789012345, 7.0}, {8.5, 14.0}}, -4), {12.3456789012345, 8.5},
         {50, 100}, "Corundum NIST", "Co", 1.7902, 1.78897, 1.79285, 0.5, 14, 6.5, 14.3456789012345},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load_previous_list();
        const auto path = write("p.dif", c.file);
        ASSERT_TRUE(test::load(read_bruker_peaks, path));
        EXPECT_TRUE(hooks.errors.empty());
        ASSERT_EQ(peaks.peak_count, static_cast<int>(c.angle.size()));
        for (std::size_t i = 0; i < c.angle.size(); ++i) {
            // Exact equality holds because the DIF2 angles are exact in a float and DIF1 stores
            // doubles.
            EXPECT_EQ(peaks.peak_angle[static_cast<long>(i + 1)], c.angle[i]);
            EXPECT_DOUBLE_EQ(peaks.peak_intensity[static_cast<long>(i + 1)], c.intensity[i]);
        }
        EXPECT_EQ(peaks.peak_title, c.title);
        EXPECT_EQ(peaks.peak_anode.str(), c.anode);
        // 0 for DIF2, which has no mean wavelength; 1.7902 from offset 960 for DIF1.
        EXPECT_EQ(peaks.peak_lambda, c.lambda);
        EXPECT_EQ(peaks.peak_lambda1, c.lambda1);
        EXPECT_EQ(peaks.peak_lambda2, c.lambda2);
        EXPECT_EQ(peaks.peak_ratio, c.ratio);
        EXPECT_EQ(peaks.peak_int_max, c.int_max);
        // The range runs from the lower of the first and last angle minus 2 to the higher plus 2:
        // for DIF1 that is 8.5 - 2 to 12.3456789012345 + 2.
        EXPECT_DOUBLE_EQ(peaks.peak_angle_min, c.range_min);
        EXPECT_DOUBLE_EQ(peaks.peak_angle_max, c.range_max);
        EXPECT_EQ(peaks.peak_file_name, "old.dif");  // the reader does not rename the list
        EXPECT_EQ(crystal.work_title, "old work");
    }
}

TEST_F(BinaryPeakFiles, MagicIgnoresTrailingBlanksAndControlsOnly) {
    // "DIF2" is four characters, so nothing can trail it; "DIF " and "DIF\0" name no layout.
    const std::vector<std::string> magics{"DIF ", std::string("DIF\0", 4), "dif2", "DIF3", "RAW2"};
    for (const std::string& magic : magics) {
        hooks.errors.clear();
        ByteImage f = dif2(kThreePeaks);
        f.text(0, magic);
        // The check is case-sensitive: dif2 is refused though only its letter case differs, and
        // each refusal gives exactly one error since the list is cleared on every pass.
        EXPECT_FALSE(test::load(read_bruker_peaks, write("m.dif", f))) << magic;
        EXPECT_EQ(hooks.errors, std::vector<std::string>{"Unknown file type!"});
    }
}

TEST_F(BinaryPeakFiles, ReadsPhilipsFileAtItsOffsets) {
    load_previous_list();
    // 2-theta = A x 0.005: 6000 -> 30, 4000 -> 20, 8000 -> 40; intensities 50, 200, 100.
    ASSERT_TRUE(test::load(read_philips_peaks, write("p.di", di({{6000, 50}, {4000, 200}, {8000, 100}}))));
    EXPECT_TRUE(hooks.errors.empty());
    ASSERT_EQ(peaks.peak_count, 3);
    EXPECT_EQ(peaks.peak_angle[1], 30.0);
    EXPECT_EQ(peaks.peak_angle[2], 20.0);
    EXPECT_EQ(peaks.peak_angle[3], 40.0);
    // Raw 50, 200, 100 scaled so that the strongest is 100; peak_int_max keeps the raw 200.
    EXPECT_EQ(peaks.peak_intensity[1], 25.0);
    EXPECT_EQ(peaks.peak_intensity[2], 100.0);
    EXPECT_EQ(peaks.peak_intensity[3], 50.0);
    EXPECT_EQ(peaks.peak_int_max, 200.0);
    EXPECT_EQ(peaks.peak_angle_min, 28.0);  // first and last as stored, not 18..42
    EXPECT_EQ(peaks.peak_angle_max, 42.0);
    // Title read from 146 with the outer blanks dropped and the inner double blank kept.
    EXPECT_EQ(peaks.peak_title, "Silicon  powder");
    EXPECT_EQ(peaks.peak_anode.str(), "Cu");
    // .di holds no mean wavelength; K-alpha1, K-alpha2 and the ratio come from the doubles at 94,
    // 102 and 110.
    EXPECT_EQ(peaks.peak_lambda, 0.0);
    EXPECT_EQ(peaks.peak_lambda1, 1.54056);
    EXPECT_EQ(peaks.peak_lambda2, 1.54439);
    EXPECT_EQ(peaks.peak_ratio, 0.5);
    // The default date word 0x2265 of the fixture becomes this work title.
    EXPECT_EQ(crystal.work_title, "Date: 5/3/17/");
}

TEST_F(BinaryPeakFiles, PhilipsAnglesDatesAndAnodeCodes) {
    ASSERT_TRUE(test::load(read_philips_peaks, write("a.di", di({{-200, 10}, {1, 5}}, 0, 0))));
    // Angles are A times 0.005 with A signed: -200 gives -1 and 1 gives the smallest step, 0.005.
    EXPECT_DOUBLE_EQ(peaks.peak_angle[1], -1.0);  // a negative A gives a negative angle
    EXPECT_DOUBLE_EQ(peaks.peak_angle[2], 0.005);
    EXPECT_EQ(crystal.work_title, "Date: 0/0/0/");
    ASSERT_TRUE(test::load(read_philips_peaks, write("a.di", di({{4000, 10}}, 0, 0xFFFF))));
    // All sixteen bits set give 31, 15 and 127, the largest values of fields 5, 4 and 7 bits wide.
    EXPECT_EQ(crystal.work_title, "Date: 31/15/127/");
    // Cu, Mo, Co, Fe, Cr: not the order of the anode table.
    const char* expected[] = {"Cu", "Mo", "Co", "Fe", "Cr", "", ""};
    // Codes 5 and 255 lie outside the five known anodes; they leave the anode empty and the file
    // is still accepted.
    const uint8_t codes[] = {0, 1, 2, 3, 4, 5, 255};
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(test::load(read_philips_peaks, write("a.di", di({{4000, 10}}, codes[i]))));
        EXPECT_EQ(peaks.peak_anode.str(), expected[i]) << int(codes[i]);
    }
}

struct RefusalCase {
    const char* name;
    ByteImage file;
    bool philips;
    std::string message;
};

// n peaks at 10, 10.1, 10.2 and so on with intensities 1 to n, so the last is always the strongest
// and scales to 100.
std::vector<Peak> many_peaks(int n) {
    std::vector<Peak> v;
    for (int i = 0; i < n; ++i) v.push_back({10.0 + 0.1 * i, 1.0 + i});
    return v;
}

TEST_F(BinaryPeakFiles, RefusedFilesLeaveThePreviousListIntact) {
    ByteImage nan_angle = dif2(kThreePeaks);
    // The second record's 2-theta, at 352 + 16, becomes NaN.
    nan_angle.f32(352 + 16, std::numeric_limits<float>::quiet_NaN());
    ByteImage inf_lambda = dif1(many_peaks(2));
    // DIF1 K-alpha1 made infinite; the reader reports an infinity with the same not-a-number
    // message.
    inf_lambda.f64(624, std::numeric_limits<double>::infinity());
    ByteImage huge_x = dif1(many_peaks(2));
    // X of one billion puts the record start far past the end, which counts as a header that ends
    // early.
    huge_x.i32(968, 1000000000);
    ByteImage di_tail = di({{4000, 10}, {5000, 20}});
    // Two whole 12-byte records plus 5 bytes of a third: a partial trailing record is refused, not
    // ignored.
    di_tail.resize(250 + 24 + 5);
    // .di has no count, so 501 records are refused by length, with a message that announces no
    // number.
    std::vector<DiRecord> di501(501, DiRecord{4000, 10});
    // A 2-byte file is too short for the magic and is reported as a cut header rather than an
    // unknown type; H of 200 puts the records at 456, past the 400-byte file, and is reported the
    // same way.
    const RefusalCase cases[] = {
        {"magic DIF3", ByteImage(400).text(0, "DIF3"), false, "Unknown file type!"},
        {"2-byte file", ByteImage(2).text(0, "DI"), false, "The file ends inside its header."},
        {"DIF2 cut in its header", dif2(kThreePeaks).resize(300), false, "The file ends inside its header."},
        {"DIF2 cut in a record", dif2(kThreePeaks).resize(352 + 16 * 2 + 6), false,
         "The file ends inside its peak records."},
        {"DIF2 count above the records", dif2(kThreePeaks, 96, 4), false, "The file ends inside its peak records."},
        {"DIF2 H=200 beyond the file", dif2(kThreePeaks).i16(256, 200), false, "The file ends inside its header."},
        {"DIF2 N=501", dif2(many_peaks(501)), false, "The file announces 501 peaks; at most 500 can be read."},
        {"DIF2 N=-1", dif2(kThreePeaks, 96, -1), false, "The file announces an invalid number of peaks (-1)."},
        {"DIF2 N=0", dif2({}), false, "The file holds no peak."},
        {"DIF2 all intensities 0", dif2({{10, 0}, {20, 0}}), false, "No peak of the file has a positive intensity."},
        {"DIF2 only negative intensities", dif2({{10, -5}}), false, "No peak of the file has a positive intensity."},
        {"DIF2 NaN angle", nan_angle, false, "The file holds a value that is not a number."},
        {"DIF1 cut in its header", dif1(many_peaks(2)).resize(1000), false, "The file ends inside its header."},
        {"DIF1 cut in a record", dif1(many_peaks(2)).resize(1016 + 24 + 23), false,
         "The file ends inside its peak records."},
        {"DIF1 N=2^31-1", dif1(many_peaks(2), 0, 2147483647), false,
         "The file announces 2147483647 peaks; at most 500 can be read."},
        {"DIF1 N=-5", dif1(many_peaks(2), 0, -5), false, "The file announces an invalid number of peaks (-5)."},
        {"DIF1 X beyond the file", huge_x, false, "The file ends inside its header."},
        {"DIF1 infinite K-alpha1", inf_lambda, false, "The file holds a value that is not a number."},
        {".di cut in its header", di({}).resize(249), true, "The file ends inside its header."},
        {".di cut in a record", di_tail, true, "The file ends inside its peak records."},
        {".di without records", di({}), true, "The file holds no peak."},
        {".di 501 records", di(di501), true, "The file holds more than 500 peaks; at most 500 can be read."},
        {".di without positive intensity", di({{4000, 0}, {5000, -3}}), true,
         "No peak of the file has a positive intensity."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load_previous_list();
        const auto path = write(c.philips ? "bad.di" : "bad.dif", c.file);
        const auto read = [&](const std::filesystem::path& p) {
            return c.philips ? test::load(read_philips_peaks, p) : test::load(read_bruker_peaks, p);
        };
        test::expect_refused_unchanged(hooks, read, path, c.message);
    }
}

TEST_F(BinaryPeakFiles, MissingFileIsReportedAndChangesNothing) {
    load_previous_list();
    peaks.peak_file_name = (dir / "absent.dif").string();
    // Snapshot taken after the rename, so the comparison covers peak_file_name too.
    const TPeakList named = peaks;
    EXPECT_FALSE(test::load(read_bruker_peaks, peaks.peak_file_name));
    EXPECT_FALSE(test::load(read_philips_peaks, peaks.peak_file_name));
    ASSERT_EQ(hooks.errors.size(), 2u);
    // Only the Bruker reader's message is checked for the path.
    EXPECT_NE(hooks.errors[0].find("absent.dif"), std::string::npos);
    EXPECT_TRUE(peaks == named);
}

TEST_F(BinaryPeakFiles, FiveHundredPeaksIsTheCapacity) {
    const auto v = many_peaks(500);
    ASSERT_TRUE(test::load(read_bruker_peaks, write("full.dif", dif2(v))));
    EXPECT_EQ(peaks.peak_count, 500);
    // Compared as floats because DIF2 stores 32-bit angles and 10 + 0.1 x 499 is not exact in one.
    EXPECT_FLOAT_EQ(static_cast<float>(peaks.peak_angle[500]), static_cast<float>(v[499].angle));
    // Intensity 500 is the largest, so it scales to exactly 100.
    EXPECT_EQ(peaks.peak_intensity[500], 100.0);
    ASSERT_TRUE(test::load(read_philips_peaks, write("full.di", di(std::vector<DiRecord>(500, DiRecord{4000, 10})))));
    EXPECT_EQ(peaks.peak_count, 500);
}

TEST_F(BinaryPeakFiles, ReadReplacesOnlyEntriesUpToTheNewCount) {
    ASSERT_TRUE(test::load(read_bruker_peaks, write("a.dif", dif2(many_peaks(5)))));
    ASSERT_TRUE(test::load(read_bruker_peaks, write("b.dif", dif2({{50, 10}}))));
    EXPECT_EQ(peaks.peak_count, 1);
    EXPECT_EQ(peaks.peak_angle[1], 50.0);
    // The single intensity 10 is the maximum and so scales to 100.
    EXPECT_EQ(peaks.peak_intensity[1], 100.0);
}

// The DIF2 writer, against a file image laid out from the published offsets.
TEST_F(BinaryPeakFiles, WriterProducesTheDif2LayoutAndReadsBack) {
    // The writer takes both K-alpha wavelengths from work_lambda and a header value from
    // angle_min.
    work_values.work_lambda = 1.5406;
    work_values.angle_min = 5.0;
    peaks.peak_count = 3;
    const Peak held[] = {{10.5, 100.0}, {20.123456789, 50.5}, {30.0, 12.125}};
    for (int i = 0; i < 3; ++i) {
        peaks.peak_angle[i + 1] = held[i].angle;
        peaks.peak_intensity[i + 1] = held[i].intensity;
    }
    peaks.peak_angle[4] = 99.0;  // beyond the count: not written
    peaks.peak_file_name = (dir / "out.dif").string();
    const TWorkValues work_before = work_values;
    const TPeakList list_before = peaks;

    write_bruker_peaks(peaks.peak_file_name);

    // Expected image: a 352-byte header plus three 16-byte records, every byte not set below a
    // blank.
    ByteImage expected(352 + 3 * 16, ' ');
    // The 16-bit 1 at offset 4 and the ratio 1.0 are fixed by the writer; the title and anode
    // fields stay blank.
    expected.text(0, "DIF2").i16(4, 1).f32(190, 1.5406f).f32(194, 1.5406f).f32(198, 1.0f);
    // H of 96 puts the records at 352; the floats at 274 and 278 hold 0 and angle_min.
    expected.i16(256, 96).i16(262, 3).f32(274, 0.0f).f32(278, 5.0f);
    for (int i = 0; i < 3; ++i) {
        expected.f32(352 + 16 * i, static_cast<float>(held[i].angle));
        expected.f32(352 + 16 * i + 4, static_cast<float>(held[i].intensity));
    }
    // Byte-for-byte comparison, so any field at a wrong offset and any extra byte fail.
    EXPECT_EQ(test::file_bytes(dir / "out.dif"), expected.bytes());
    EXPECT_EQ(hooks.infos, std::vector<std::string>{"The peak positions were saved in the file " +
                                                    (dir / "out.dif").string()});
    EXPECT_TRUE(work_values == work_before);
    EXPECT_TRUE(peaks == list_before);

    ASSERT_TRUE(test::load(read_bruker_peaks, peaks.peak_file_name));
    ASSERT_EQ(peaks.peak_count, 3);
    for (int i = 0; i < 3; ++i) {
        // Angles come back float-rounded; intensities come back as written because the largest is
        // exactly 100, so scaling leaves them as they are.
        EXPECT_EQ(peaks.peak_angle[i + 1], static_cast<float>(held[i].angle));
        EXPECT_EQ(peaks.peak_intensity[i + 1], static_cast<float>(held[i].intensity));
    }
    // The blank title field trims to empty while the two blank anode bytes are kept as they stand.
    EXPECT_EQ(peaks.peak_title, "");
    EXPECT_EQ(peaks.peak_anode.str(), "  ");
    EXPECT_EQ(peaks.peak_lambda, 0.0);
    EXPECT_EQ(peaks.peak_lambda1, 1.5406f);
    EXPECT_EQ(peaks.peak_lambda2, 1.5406f);
    EXPECT_EQ(peaks.peak_ratio, 1.0);
}

TEST_F(BinaryPeakFiles, WriterFailuresNeverClaimSuccess) {
    peaks.peak_count = 1;
    peaks.peak_angle[1] = 20.0;
    peaks.peak_intensity[1] = 100.0;
    peaks.peak_file_name = (dir / "no-such-folder" / "out.dif").string();
    EXPECT_THROW(write_bruker_peaks(peaks.peak_file_name), IoError);
    // A value no 32-bit float holds is refused before anything is written.
    peaks.peak_file_name = (dir / "big.dif").string();
    peaks.peak_intensity[1] = 1e300;
    EXPECT_THROW(write_bruker_peaks(peaks.peak_file_name), ArithmeticError);
    EXPECT_FALSE(std::filesystem::exists(dir / "big.dif"));
    // Neither failure reported success through hooks.infos.
    EXPECT_TRUE(hooks.infos.empty());
}

}  // namespace
}  // namespace torvan
