// ".cry" and ICSD ".ics" cell files.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "cell_files.h"
#include "number_text.h"
#include "profile_fixtures.h"
#include "test_support.h"
#include "working_data.h"

namespace torvan::test {
namespace {

// Each test writes its files with save and loads them through test::load with read_cell_file or
// read_icsd_cell, then checks the inherited crystal and hooks.errors.
class CellFiles : public CoreTest {
protected:
    // Writes text to dir/name and returns that path; with the default name, later saves in the
    // same test overwrite one c.cry.
    std::filesystem::path save(const std::string& text, const std::string& name = "c.cry") {
        const auto p = dir / name;
        save_text(p, text);
        return p;
    }
    TempDir dir;
};

// Reference cubic cell whose values survive the 10-wide, 4-decimal line unchanged, so the round
// trips below compare with EXPECT_EQ.
const TCell kSilicon{5.4309, 5.4309, 5.4309, 90, 90, 90};

// Line 4 as the cell page writes it: six fields of 10 characters with 4 decimals.
std::string cell_line(const TCell& c) {
    std::string s;
    // For example, 5.4309 becomes "    5.4309" (four blanks and six characters) and 90 becomes "
    // 90.0000", so the six fields give the 60 characters asserted below.
    for (double v : {c.a, c.b, c.c, c.alpha, c.beta, c.gamma}) s += format_fixed(v, 10, 4);
    return s;
}

TEST_F(CellFiles, CryAsWrittenByTheCellPage) {
    const std::string line4 = cell_line(kSilicon);
    ASSERT_EQ(line4, "    5.4309    5.4309    5.4309   90.0000   90.0000   90.0000");
    // The empty title checks that a blank first line still counts as the title and does not shift
    // the system, symbol and cell lines.
    for (const char* title : {"Silicon NIST 640c", ""}) {
        // The symbol line "  F d -3 m " is read back without its outer blanks, and the cell goes
        // into both cell and cell_initial.
        ASSERT_TRUE(test::load(read_cell_file, save(std::string(title) + "\r\nCUBI\r\n  F d -3 m \r\n" + line4 + "\r\n")));
        EXPECT_EQ(crystal.work_title, title);
        EXPECT_EQ(crystal.system_code, "CUBI");
        EXPECT_EQ(crystal.space_group, "F d -3 m");
        EXPECT_EQ(crystal.cell, kSilicon);
        EXPECT_EQ(crystal.cell_initial, kSilicon);
    }
}

TEST_F(CellFiles, CryNumbersInFreeFormat) {
    const TCell mono{9.123, 7.5, 4.25, 90, 101.25, 90};
    for (const char* numbers : {"9.123 7.5 4.25\r\n90 101.25 90\r\n", "  9.123     7.5\t4.25 90   101.25 90",
                                "9.123\r7.5\r4.25\r90\r101.25\r90\r"}) {
        // The numbers may span lines, be split by blanks, tabs or bare CRs, and need no final line
        // end.
        ASSERT_TRUE(test::load(read_cell_file, save(std::string("t\r\nMONO \r\nP 1 21/c 1\r\n") + numbers)));
        EXPECT_EQ(crystal.cell, mono) << numbers;
        EXPECT_EQ(crystal.system_code, "MONO ");  // not trimmed
    }
}

// A short file reads its missing numbers as 0: a cell nobody wrote, which the reader refuses
// with the file's name, whoever reads it.
TEST_F(CellFiles, CryCutShortIsRefusedByItsReader) {
    // Distinct values are set first so that equality with before proves a refused read changed
    // nothing, not even the title on line one.
    crystal.work_title = "kept";
    crystal.cell = kSilicon;
    const TCrystal before = crystal;
    // Cases: only two numbers, only a title, an empty file, and a Ctrl-Z after five numbers, which
    // leaves gamma unread.
    for (const char* text : {"only a title\r\nCUBI\r\nP m -3 m\r\n5.1 5.2\r\n", "title\r\n", "",
                             // a Ctrl-Z ends the file
                             "t\r\nCUBI\r\nF m -3 m\r\n4 4 4 90 90\x1a 90\r\n"}) {
        SCOPED_TRACE(text);
        // Cleared on each pass so that the one-message comparison checks this case alone.
        hooks.errors.clear();
        EXPECT_FALSE(test::load(read_cell_file, save(text, "cut.cry")));
        // The message names the file as cut.cry, not by its full path.
        EXPECT_EQ(hooks.errors, std::vector<std::string>{"No cell in cut.cry: its fourth line must hold a, b, c, "
                                                         "alpha, beta and gamma, none of them 0."});
        EXPECT_TRUE(crystal == before);
    }
}

TEST_F(CellFiles, CryBadNumberChangesNothing) {
    crystal.work_title = "kept";
    crystal.cell = kSilicon;
    const TCrystal before = crystal;
    // A decimal comma ("5,5") is not a number: exactly one error is reported and the crystal is
    // unchanged.
    EXPECT_FALSE(test::load(read_cell_file, save("new\r\nQUAD\r\nP 4\r\n4 4 5,5 90 90 90\r\n")));
    ASSERT_EQ(hooks.errors.size(), 1u);
    EXPECT_TRUE(crystal == before);
    // A file that does not exist is refused too, again without touching the crystal.
    EXPECT_FALSE(test::load(read_cell_file, dir / "missing.cry"));
    EXPECT_TRUE(crystal == before);
}

TEST_F(CellFiles, CryNameFromTheCrystal) {
    crystal.cell_file_name = save("t\r\nCUBI\r\nF m -3 m\r\n" + cell_line(kSilicon) + "\r\n").string();
    // The path passed here is the crystal's own cell_file_name field, not a separate string.
    ASSERT_TRUE(test::load(read_cell_file, crystal.cell_file_name));
    EXPECT_EQ(crystal.cell, kSilicon);
}

// Records are keyed by their first four characters; CELL values carry bracketed uncertainties such
// as "(1)", and SGR holds the symbol before "(".
const char* kCubeIcs =
    "TITL Silicon standard\r\n"
    "AUT  Someone\r\n"
    "CELL a=5.4309(1) b=5.4309(1) c=5.4309(1) A=90. B=90. G=90.\r\n"
    "SGR  F d -3 m S (227) - cubic\r\n";

TEST_F(CellFiles, IcsCubeTitleAndSymbol) {
    ASSERT_TRUE(test::load(read_icsd_cell, save(kCubeIcs, "c.ics")));
    // The system code comes out as CUBI, and the symbol loses its inner blanks: "F d -3 m S"
    // becomes "Fd-3mS".
    EXPECT_EQ(crystal.work_title, " Silicon standard");  // the blank after the key stays
    EXPECT_EQ(crystal.cell, kSilicon);
    EXPECT_EQ(crystal.cell_initial, kSilicon);
    EXPECT_EQ(crystal.system_code, "CUBI");
    EXPECT_EQ(crystal.space_group, "Fd-3mS");
    EXPECT_TRUE(hooks.errors.empty());
}

TEST_F(CellFiles, IcsSymbols) {
    // The trailing H of "R -3 m H" is dropped, while the S in kCubeIcs is kept, and "SGR P 1" with
    // a single blank is still read.
    const std::pair<const char*, const char*> cases[] = {
        {"SGR  P 63/m m c (194)", "P63/mmc"},
        {"SGR  R -3 m H (166)", "R-3m"},
        {"SGR P 1 (1)", "P1"},
        {"  SGR P 1 (1)", "before"},  // the key is the first four characters of the line
    };
    const std::string cell = "CELL a=5 b=5 c=5 A=90 B=90 G=90\r\n";
    for (const auto& [line, symbol] : cases) {
        crystal.space_group = "before";
        ASSERT_TRUE(test::load(read_icsd_cell, save(cell + line + "\r\n", "c.ics")));
        EXPECT_EQ(crystal.space_group, symbol) << line;
    }
    // no symbol before "(" or no "(": the current symbol stays
    for (const char* line : {"SGR  (194)", "SGR  P 63/m m c"}) {
        crystal.space_group = "before";
        ASSERT_TRUE(test::load(read_icsd_cell, save(cell + line + "\r\n", "c.ics")));
        EXPECT_EQ(crystal.space_group, "before") << line;
    }
}

// A file that gives no cell is refused whole: its title and symbol with the cell of the file
// before would look like one file read.
TEST_F(CellFiles, IcsWithoutCellIsRefused) {
    crystal.cell = {1, 2, 3, 90, 90, 90};
    crystal.cell_initial = crystal.cell;
    crystal.system_code = "ORTH";
    crystal.space_group = "PNMA";
    crystal.work_title = "kept";
    const TCrystal before = crystal;
    // Cases: title and symbol but no CELL, neither record, SGR before CELL so the CELL is never
    // reached, a lone Ctrl-Z, and an empty file.
    for (const char* text : {"TITL Sodium chloride\r\nSGR  F m -3 m (225)\r\n", "TITL x\r\nREM nothing\r\n",
                             // the symbol record ends the reading
                             "SGR  P 1 (1)\r\nCELL a=5 b=5 c=5 A=90 B=90 G=90\r\nTITL late\r\n", "\x1a", ""}) {
        SCOPED_TRACE(text);
        hooks.errors.clear();
        EXPECT_FALSE(test::load(read_icsd_cell, save(text, "c.ics")));
        EXPECT_EQ(hooks.errors, std::vector<std::string>{"No cell found in c.ics: it needs a CELL record before its SGR record."});
        EXPECT_EQ(crystal, before);
    }
}

TEST_F(CellFiles, IcsCellNotFound) {
    crystal.cell = {1, 2, 3, 90, 90, 90};
    crystal.system_code = "ORTH";
    crystal.work_title = "kept";
    const TCrystal before = crystal;
    // Malformed records: a non-number "9x", a missing G, an unclosed "(2", a bare CELL, and c=0.
    // Unlike a negative length, the zero length gets this fixed message, which has no file name.
    for (const char* record : {"CELL a=5.4 b=5.4 c=5.4 A=90 B=90 G=9x", "CELL a=5.4 b=5.4 c=5.4 A=90 B=90",
                               "CELL a=5.4(2 b=5.4 c=5.4 A=90 B=90 G=90", "CELL", "CELL a=5.4 b=5.4 c=0 A=90 B=90 G=90"}) {
        SCOPED_TRACE(record);
        hooks.errors.clear();
        EXPECT_FALSE(test::load(read_icsd_cell, save(std::string("TITL new title\r\n") + record + "\r\nSGR P 1 (1)\r\n", "c.ics")));
        // ASSERT so that reading hooks.errors[0] below cannot go past the end.
        ASSERT_EQ(hooks.errors.size(), 1u);
        EXPECT_EQ(hooks.errors[0], "Cell parameters not found!");
        EXPECT_EQ(crystal, before);  // the title read before the failing record is not taken either
    }
}

// Six numbers that make no cell refuse the file with the reason, and change nothing.
TEST_F(CellFiles, IcsCellThatIsNoneIsRefused) {
    crystal.cell = {1, 2, 3, 90, 90, 90};
    crystal.system_code = "ORTH";
    crystal.work_title = "kept";
    const TCrystal before = crystal;
    // Each reason is the same text compute_reciprocal_cell throws, prefixed with "No cell in
    // c.ics: ". 60+60 is less than 150, so the third case fails the angle-sum rule.
    const struct {
        const char* record;
        const char* why;
    } cases[] = {
        {"CELL a=-5.4 b=5.4 c=5.4 A=90 B=90 G=90", "A cell length must be greater than 0."},
        {"CELL a=5.4 b=5.4 c=5.4 A=90 B=190 G=90", "A cell angle must lie between 0 and 180 degrees."},
        {"CELL a=5.4 b=5.4 c=5.4 A=60 B=60 G=150",
         "The angles alpha, beta and gamma make no cell: each must be smaller than the sum of the other two, "
         "and the three together smaller than 360 degrees."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        hooks.errors.clear();
        EXPECT_FALSE(test::load(read_icsd_cell, save(std::string("TITL new title\r\n") + c.record + "\r\nSGR P 1 (1)\r\n", "c.ics")));
        EXPECT_EQ(hooks.errors, std::vector<std::string>{std::string("No cell in c.ics: ") + c.why});
        EXPECT_EQ(crystal, before);
    }
}

// A ")" before the first "(" must not stop the bracket removal from ending.
TEST_F(CellFiles, IcsStrayBracketsEnd) {
    // Holds a stray ")" with no "(", a doubled "))", and an unclosed "(3".
    const auto p = save("CELL a=5.43) b=5.43(1) c=5.43(1)) A=90.(3 B=90. G=90.\r\n", "c.ics");
    // The read runs on its own thread so that wait_for can bound it at 5 seconds rather than let
    // the test run on.
    auto done = std::async(std::launch::async, [&] { return test::load(read_icsd_cell, p); });
    ASSERT_EQ(done.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // "5.43)" does not convert: the whole record is refused
    EXPECT_FALSE(done.get());
    // "120.(1)" loses its bracket, and gamma 120 with unequal a and b gives HEXA.
    const auto q = save("CELL a=5.43(1) b=6.1(2) c=7.2 A=90. B=90. G=120.(1)\r\n", "d.ics");
    ASSERT_TRUE(test::load(read_icsd_cell, q));
    EXPECT_EQ(crystal.cell, (TCell{5.43, 6.1, 7.2, 90, 90, 120}));
    EXPECT_EQ(crystal.system_code, "HEXA");
}

TEST_F(CellFiles, IcsNameFromTheCrystal) {
    crystal.cell_file_name = save(kCubeIcs, "c.ics").string();
    ASSERT_TRUE(test::load(read_icsd_cell, crystal.cell_file_name));
    EXPECT_EQ(crystal.cell, kSilicon);
}

}  // namespace
}  // namespace torvan::test
