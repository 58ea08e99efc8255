// The format table: the dialog filters it gives, and every row's reader and writer
// reached through it.
#include <cmath>
#include <set>

#include "ascii_case.h"
#include "file_formats.h"
#include "test_support.h"

namespace torvan {
namespace {

using test::CoreTest;

// The filters of the program's open and save dialogs, as their windows show them.
TEST(FileFormats, DialogFiltersListTheRowsInFilterIndexOrder) {
    EXPECT_EQ(open_dialog_filter(FileKind::peak_list),
              "Bruker Format (*.dif)|*.dif|XFIT Format (*.txt)|*.txt|WINFIT Format (*.dat)|*.dat|"
              "Philips format (*.di)|*.di");
    EXPECT_EQ(open_dialog_filter(FileKind::profile),
              "Brucker Format (*.raw)|*.raw|Rietveld Format (*.dat)|*.dat|CPI Format (*.cpi)|*.cpi|"
              "Philips Format (*.rd)|*.rd");
    EXPECT_EQ(open_dialog_filter(FileKind::cell), "Torvan Format (*.cry)|*.cry|ICSD Format|*.ics");
    EXPECT_EQ(save_dialog_filter({FileKind::peak_list, FileKind::profile}),
              "Bruker Format (*.dif)|*.dif|Column Format (*.prn)|*.prn|Brucker Format (*.raw)|*.raw|"
              "CPI Format (*.cpi)|*.cpi");
    EXPECT_EQ(save_dialog_filter({FileKind::cell}), "TORVAN Format (*.cry)|*.cry");
}

TEST(FileFormats, NamesAreUniqueAndEveryRowReadsOrWrites) {
    std::set<std::string_view> names;
    for (const FileFormat& f : file_formats()) {
        EXPECT_TRUE(names.insert(f.name).second) << f.name;
        EXPECT_EQ(find_format(f.name), &f);
        EXPECT_EQ(f.extension.front(), '.') << f.name;
        const bool reads = !std::holds_alternative<std::monostate>(f.read);
        EXPECT_EQ(reads, !f.open_filter.empty()) << f.name;
        EXPECT_TRUE(reads || f.write) << f.name;
        // A filter names the row's extension.
        for (std::string_view filter : {f.open_filter, f.save_filter}) {
            if (!filter.empty()) {
                EXPECT_TRUE(filter.ends_with("|*" + std::string(f.extension))) << filter;
            }
        }
    }
    EXPECT_EQ(find_format("none"), nullptr);
}

// The final extension names one reader of a kind at most; each readable row is found by its
// own extension in any case, and its menu kind leads back to it.
TEST(FileFormats, EachExtensionNamesOneReaderOfItsKind) {
    for (const FileFormat& f : file_formats()) {
        if (f.open_filter.empty()) {
            EXPECT_EQ(format_for_name(f.kind, "x" + std::string(f.extension)), nullptr) << f.name;
            EXPECT_EQ(open_kind(f), 0) << f.name;
            continue;
        }
        EXPECT_EQ(format_for_name(f.kind, "x" + std::string(f.extension)), &f) << f.name;
        EXPECT_EQ(format_for_name(f.kind, "X" + ascii_upper(f.extension)), &f) << f.name;
        EXPECT_EQ(open_format(f.kind, open_kind(f)), &f) << f.name;
        EXPECT_EQ(reading_kind(f.kind, "dir" + std::string(f.extension) + "/x", 9), 9) << f.name;
    }
    EXPECT_EQ(final_extension("/d/a.dat.raw"), ".raw");
    EXPECT_EQ(final_extension("/d.raw/a"), "");
    EXPECT_EQ(final_extension("/d/.raw"), "");
    EXPECT_EQ(final_extension("a."), ".");
}

// Through the table, a file that cannot be read is refused by every reader with its name,
// and changes nothing.
TEST_F(CoreTest, EveryReaderRefusesAMissingFileWithoutChange) {
    test::TempDir dir;
    peaks.peak_count = 1;
    profile.profile_count = 1;
    crystal.work_title = "kept";
    const TWorkingData before = working_data;
    for (const FileFormat& f : file_formats()) {
        if (std::holds_alternative<std::monostate>(f.read)) {
            EXPECT_THROW(load_file(f, dir / "x"), RangeError) << f.name;
            continue;
        }
        hooks.errors.clear();
        const auto path = dir / ("absent" + std::string(f.extension));
        EXPECT_FALSE(load_file(f, path)) << f.name;
        ASSERT_EQ(hooks.errors.size(), 1u) << f.name;
        EXPECT_NE(hooks.errors[0].find(path.string()), std::string::npos) << hooks.errors[0];
        EXPECT_TRUE(working_data == before) << f.name;
    }
}

// What a row writes, its own reader reads back through the table.
TEST_F(CoreTest, EveryWrittenFormatReadsBackThroughItsRow) {
    test::TempDir dir;
    int round_trips = 0;
    for (const FileFormat& f : file_formats()) {
        if (!f.write || std::holds_alternative<std::monostate>(f.read)) continue;
        SCOPED_TRACE(f.name);
        reset_working_data();
        work_values.work_lambda = 1.5406;
        peaks.peak_count = 3;
        profile.profile_count = 3;
        for (int i = 1; i <= 3; ++i) {
            peaks.peak_angle[i] = 20.0 + 10 * i;
            peaks.peak_intensity[i] = 25.0 * i;
            profile.profile_angle[i] = 10.0f + 0.5f * static_cast<float>(i);
            profile.profile_intensity[i] = 50.0f * static_cast<float>(i - 1);
        }
        const TPeakList written_peaks = peaks;
        const TProfile written_profile = profile;
        const auto path = dir / ("round" + std::string(f.extension));
        f.write(path);
        reset_working_data();
        ASSERT_TRUE(load_file(f, path)) << (hooks.errors.empty() ? "" : hooks.errors.back());
        if (f.kind == FileKind::peak_list) {
            ASSERT_EQ(peaks.peak_count, 3);
            for (int i = 1; i <= 3; ++i) {
                EXPECT_EQ(peaks.peak_angle[i], written_peaks.peak_angle[i]);
                EXPECT_NEAR(peaks.peak_intensity[i], 100.0 * i / 3, 1e-4);  // scaled to the strongest
            }
        } else {
            ASSERT_EQ(profile.profile_count, 3);
            for (int i = 1; i <= 3; ++i) {
                EXPECT_EQ(profile.profile_angle[i], written_profile.profile_angle[i]);
                EXPECT_NEAR(profile.profile_intensity[i], written_profile.profile_intensity[i], 1e-4);
            }
        }
        ++round_trips;
    }
    EXPECT_EQ(round_trips, 3);  // .dif, .raw, .cpi
}

}  // namespace
}  // namespace torvan
