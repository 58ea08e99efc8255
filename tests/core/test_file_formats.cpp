// The format table: the dialog filters it gives, and every row's reader and writer
// reached through it.
#include <cmath>
#include <cstring>
#include <set>

#include "ascii_case.h"
#include "file_formats.h"
#include "profile_fixtures.h"
#include "test_support.h"

namespace torvan {
namespace {

using test::CoreTest;

// The filters of the program's open and save dialogs, as their windows show them.
TEST(FileFormats, DialogFiltersListTheRowsInFilterIndexOrder) {
    EXPECT_EQ(open_dialog_filter(FileKind::peak_list),
              "Bruker Format (*.dif *.DIF);;XFIT Format (*.txt *.TXT);;WINFIT Format (*.dat *.DAT);;"
              "Philips format (*.di *.DI)");
    EXPECT_EQ(open_dialog_filter(FileKind::profile),
              "Brucker Format (*.raw *.RAW);;Rietveld Format (*.dat *.DAT);;CPI Format (*.cpi *.CPI);;"
              "Philips Format (*.rd *.RD)");
    EXPECT_EQ(open_dialog_filter(FileKind::cell), "Torvan Format (*.cry);;ICSD Format (*.ics)");
    EXPECT_EQ(save_dialog_filter({FileKind::peak_list, FileKind::profile}),
              "Bruker Format (*.dif);;Column Format (*.prn);;Brucker Format (*.raw);;CPI Format (*.cpi)");
    EXPECT_EQ(save_dialog_filter({FileKind::peak_list, FileKind::profile}, SaveDialog::peak_window),
              "Bruker Format (*.dif);;Culumn Format (*.prn);;Brucker Format (*.raw);;CPI Format (*.cpi)");
    EXPECT_EQ(save_dialog_filter({FileKind::cell}), "TORVAN Format (*.cry)");
}

// One case per format: the name a file of it bears picks its row (in any case of the
// extension, over the command's kind), the row's entries in the dialogs and menus, and its
// reader, reached through the row, refuses a file cut short with a message. A cut file of
// the system's own ".cry" is refused by the reader itself, naming the file.
TEST_F(CoreTest, EachFormatByNameFilterMenuAndCutFile) {
    const struct {
        const char* name;
        FileKind kind;
        const char* file;           // picks the row over command kind 1
        int open_kind;              // 0: not read
        const char* open_entry;     // its entry in its kind's open dialog
        const char* menu_item;
        bool gives_wavelength;
        const char* cut;            // a file cut short
        const char* refusal;        // how the row's reader refuses it
    } cases[] = {
        {"dif", FileKind::peak_list, "/d/q.DIF", 1, "Bruker Format (*.dif *.DIF)", "&Bruker Format (*.dif)", true,
         "DIF2", "The file ends inside its header."},
        {"xfit", FileKind::peak_list, "/d/q.txt", 2, "XFIT Format (*.txt *.TXT)", "&XFIT Format (*.txt)", false,
         "Code Th2\r\n", "The file holds no peak."},
        {"winfit", FileKind::peak_list, "/d/q.dat", 3, "WINFIT Format (*.dat *.DAT)", "&WINFIT Format (*.dat)", false,
         "Sample Position\r\n", "The file holds no peak."},
        {"di", FileKind::peak_list, "/d/q.Di", 4, "Philips format (*.di *.DI)", "&Philips Format (*.di)", true,
         "", "The file ends inside its header."},
        {"prn", FileKind::peak_list, "/d/q.prn", 0, "", "&Column Format (*.prn)", false, "", ""},
        {"raw", FileKind::profile, "/d/q.raw", 1, "Brucker Format (*.raw *.RAW)", "&Bruker Format (*.raw)", true,
         "RAW2", "Read beyond end of file (offset 8, file of 4 bytes)"},
        {"rietveld", FileKind::profile, "/d/q.DAT", 2, "Rietveld Format (*.dat *.DAT)", "&Rietveld Format (*.dat)",
         true, "x\r\n", "Error while reading the wavelength in Rietvelf File"},
        {"cpi", FileKind::profile, "/d/q.cpi", 3, "CPI Format (*.cpi *.CPI)", "&CPI Format (*.cpi)", true,
         "SIETRONICS XRD SCAN\r\n", "The file holds no point."},
        {"rd", FileKind::profile, "/d/q.rd", 4, "Philips Format (*.rd *.RD)", "&Philips Format (*.rd)", true, "V5",
         "It seems not to be a .RD Philips file"},
        {"cry", FileKind::cell, "/d/q.cry", 1, "Torvan Format (*.cry)", "&TORVAN Format (*.cry)", false,
         "t\r\nCUBI\r\nPM-3M\r\n4 4 4 90 90\r\n",
         "No cell in cut.cry: its fourth line must hold a, b, c, alpha, beta and gamma, none of them 0."},
        {"ics", FileKind::cell, "/d/q.ICS", 2, "ICSD Format (*.ics)", "&ICSD Format (*.ics)", false, " \r\n",
         "No cell found in cut.ics: it needs a CELL record before its SGR record."},
    };
    ASSERT_EQ(std::size(cases), file_formats().size());
    test::TempDir dir;
    crystal.work_title = "kept";
    peaks.peak_count = 1;
    profile.profile_count = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileFormat* f = find_format(c.name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->kind, c.kind);
        EXPECT_EQ(open_kind(*f), c.open_kind);
        EXPECT_EQ(f->menu_item, c.menu_item);
        EXPECT_EQ(f->gives_wavelength, c.gives_wavelength);
        if (c.open_kind == 0) {
            EXPECT_EQ(reading_kind(c.kind, c.file, 1), 1);
            continue;
        }
        EXPECT_EQ(&reading_format(c.kind, c.file, 1), f);
        const std::string entries = open_dialog_filter(c.kind);
        EXPECT_NE(entries.find(c.open_entry), std::string::npos) << entries;
        // the entry's place in the dialog is the row's menu kind, its filter index
        std::size_t at = 0;
        for (int k = 1; k < c.open_kind; ++k) at = entries.find(";;", at) + 2;
        EXPECT_EQ(entries.compare(at, std::strlen(c.open_entry), c.open_entry), 0) << entries;

        const auto path = dir / (std::string("cut") + std::string(f->extension));
        test::save_text(path, c.cut);
        hooks.errors.clear();
        const TWorkingData before = working_data;
        EXPECT_FALSE(load_file(*f, path));
        ASSERT_EQ(hooks.errors.size(), 1u);
        EXPECT_EQ(hooks.errors[0], c.refusal);
        EXPECT_TRUE(working_data == before);
    }
    EXPECT_THROW(reading_format(FileKind::peak_list, "/d/q", 5), RangeError);
}

TEST(FileFormats, NamesAreUniqueAndEveryRowReadsOrWrites) {
    std::set<std::string_view> names;
    for (const FileFormat& f : file_formats()) {
        EXPECT_TRUE(names.insert(f.name).second) << f.name;
        EXPECT_EQ(find_format(f.name), &f);
        EXPECT_EQ(f.extension.front(), '.') << f.name;
        const bool reads = !std::holds_alternative<std::monostate>(f.read);
        EXPECT_EQ(reads, !f.open_title.empty()) << f.name;
        EXPECT_EQ(f.write != nullptr, !f.save_title.empty()) << f.name;
        EXPECT_TRUE(reads || f.write) << f.name;
        // A save title names the row's extension; an open title names it unless it names none.
        for (std::string_view title : {f.open_title, f.save_title, f.peak_window_save_title, f.menu_item}) {
            if (!title.empty() && title.ends_with(')')) {
                EXPECT_TRUE(title.ends_with("(*" + std::string(f.extension) + ")")) << title;
            }
        }
    }
    EXPECT_EQ(find_format("none"), nullptr);
}

// The final extension names one reader of a kind at most; each readable row is found by its
// own extension in any case, and its menu kind leads back to it.
TEST(FileFormats, EachExtensionNamesOneReaderOfItsKind) {
    for (const FileFormat& f : file_formats()) {
        if (f.open_title.empty()) {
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
        crystal.work_title = "Quartz";
        crystal.system_code = "HEXA";
        crystal.space_group = "P3221";
        crystal.cell = {4.9134, 4.9134, 5.4052, 90, 90, 120};
        const TCrystal written_crystal = crystal;
        const TPeakList written_peaks = peaks;
        const TProfile written_profile = profile;
        const auto path = dir / ("round" + std::string(f.extension));
        f.write(path);
        reset_working_data();
        ASSERT_TRUE(load_file(f, path)) << (hooks.errors.empty() ? "" : hooks.errors.back());
        if (f.kind == FileKind::cell) {
            EXPECT_EQ(crystal.work_title, written_crystal.work_title);
            EXPECT_EQ(crystal.system_code, written_crystal.system_code);
            EXPECT_EQ(crystal.space_group, written_crystal.space_group);
            EXPECT_EQ(crystal.cell, written_crystal.cell);
        } else if (f.kind == FileKind::peak_list) {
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
    EXPECT_EQ(round_trips, 4);  // .dif, .raw, .cpi, .cry
}

}  // namespace
}  // namespace torvan
