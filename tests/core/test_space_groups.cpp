/*
 * Tests reading the extinction conditions of one space group from a per-system data file into the
 * shared sg_conditions tables, decoding a condition line into word and rule codes, and judging
 * whether an hkl is absent from lattice centring plus those tables. The fixture points start_dir
 * at a temporary folder and sets the system code MONO, so read_space_group looks for the M.pos
 * written there, while QUAD looks for Q.pos. A refused entry reports one error through hooks and,
 * in most cases shown, leaves the tables of the previous good read intact. test_lattice reads
 * crystal and sg_conditions, so each lattice test sets both before calling it.
 */
#include <fstream>

#include "errors.h"
#include "space_groups.h"
#include "test_support.h"

namespace torvan {
namespace {

using test::CoreTest;
using test::TempDir;

class SpaceGroupTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        work_values.start_dir = dir.path().string();
        crystal.system_code = "MONO";
    }
    // Binary mode keeps the CR LF line ends of the fixture byte for byte, so the reader sees them
    // as given.
    void write(const std::string& name, const std::string& text) {
        std::ofstream f(dir / name, std::ios::binary);
        f << text;
    }
    // Whether the tables are ready.
    bool read(const std::string& symbol) {
        // read_space_group takes the symbol from crystal, and the tests later check the trimmed
        // symbol it stores back there.
        crystal.space_group = symbol;
        return read_space_group();
    }
    // The non-ASCII letters of the message are given as UTF-8 bytes, split into separate literals
    // so that a hex escape cannot absorb the hex-digit letters that follow it.
    std::string undecoded(const std::string& w) { return "Condition d'extinction " + w + " non d\xC3\xA9" "cod\xC3\xA9" "e"; }
    TempDir dir;
};

// Entries: a duplicate symbol (the last wins), a padded symbol, a skipped block, an
// over-long line, CR LF line ends.
const char* kFixture =
    "\r\n"
    "P21/C\r\n"
    "No. 14 first entry, replaced by the later one\r\n"
    "0\r\n"
    "1\r\n"
    "K=0 HN2\r\n"
    "\r\n"
    "  P2/C  \r\n"
    "No. 13 P 1 2/c 1\r\n"
    "  2 positions follow\r\n"
    "x,y,z\r\n"
    "-x,y,-z+1/2\r\n"
    "\r\n"
    "1\r\n"
    "K=0 LN2\r\n"
    "\r\n"
    "P21/C\r\n"
    "No. 14 P 1 21/c 1\r\n"
    "0\r\n"
    "2\r\n"
    "H=0 L=0 KN2                              anything past forty characters\r\n"
    "K=0 LN2\r\n";

// "P21/C  \t" matches after trimming, and the second P21/C block replaces the first, giving two
// lines. The first line is cut to 40 characters. Codes: H=0 is 1, L=0 is 9, KN2 is rule 8, LN2 is
// rule 15.
TEST_F(SpaceGroupTest, ReadsTheLastEntryOfASymbol) {
    write("M.pos", kFixture);
    EXPECT_TRUE(read("P21/C  \t"));
    EXPECT_EQ(crystal.space_group, "P21/C");
    const TSpaceGroupConditions& t = sg_conditions;
    ASSERT_EQ(t.cond_line_count, 2);
    EXPECT_EQ(t.cond_lines[1].size(), 40u);
    EXPECT_EQ(t.cond_word_count[1], 2);
    EXPECT_EQ(t.cond_words[1][1], 1);  // H=0
    EXPECT_EQ(t.cond_words[1][2], 9);  // L=0
    EXPECT_EQ(t.cond_rule[1], 8);      // KN2
    EXPECT_EQ(t.cond_word_count[2], 1);
    EXPECT_EQ(t.cond_rule[2], 15);     // LN2
    EXPECT_TRUE(hooks.errors.empty());
}

TEST_F(SpaceGroupTest, PaddedSymbolSkippedBlockAndLfLineEnds) {
    std::string lf = kFixture;
    // Removing every CR checks that LF-only files read the same way.
    for (std::size_t p; (p = lf.find('\r')) != std::string::npos;) lf.erase(p, 1);
    write("M.pos", lf);
    // The entry written as "  P2/C  " matches P2/C once its block of position lines is passed
    // over, leaving one condition line whose word K=0 has code 5.
    EXPECT_TRUE(read("P2/C"));
    ASSERT_EQ(sg_conditions.cond_line_count, 1);
    EXPECT_EQ(sg_conditions.cond_lines[1], "K=0 LN2");
    EXPECT_EQ(sg_conditions.cond_words[1][1], 5);
}

// The lookup is case sensitive, and a miss reports "Space group not found!". Comparing with the
// copy taken before shows that a miss writes nothing to the tables.
TEST_F(SpaceGroupTest, MissingSymbolKeepsTheTables) {
    write("M.pos", kFixture);
    ASSERT_TRUE(read("P21/C"));
    const TSpaceGroupConditions before = sg_conditions;
    EXPECT_FALSE(read("P21/c"));  // letter case counts
    EXPECT_EQ(hooks.errors, std::vector<std::string>{"Space group not found!"});
    EXPECT_EQ(sg_conditions, before);
}

// "No ext." (trimmed) needs no file, so it succeeds even though start_dir does not exist. Because
// the preset count of 3 drops to 0, the tables are cleared rather than left alone.
TEST_F(SpaceGroupTest, NoExtOpensNoFile) {
    work_values.start_dir = (dir / "missing").string();
    sg_conditions.cond_line_count = 3;
    EXPECT_TRUE(read("No ext.  "));
    EXPECT_EQ(crystal.space_group, "No ext.");
    EXPECT_EQ(sg_conditions.cond_line_count, 0);
    EXPECT_TRUE(hooks.errors.empty());
}

// Counts of seven and eleven condition lines, a line with six words before its rule, and a
// negative count are each refused with exactly one error. The tables keep the earlier P21/C read.
TEST_F(SpaceGroupTest, RefusesEntriesTheTablesCannotHold) {
    write("M.pos", kFixture);
    ASSERT_TRUE(read("P21/C"));
    const TSpaceGroupConditions before = sg_conditions;
    write("M.pos",
          "\nSEVEN\nx\n0\n7\nLN2\nLN2\nLN2\nLN2\nLN2\nLN2\nLN2\n"
          "\nELEVEN\nx\n0\n11\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n"
          "\nSIX\nx\n0\n1\nH=0 K=0 L=0 H<0 K<0 H=K LN2\n"
          "\nNEGATIVE\nx\n0\n-2\n");
    for (const char* sym : {"SEVEN", "ELEVEN", "SIX", "NEGATIVE"}) {
        hooks.errors.clear();
        EXPECT_FALSE(read(sym)) << sym;
        EXPECT_EQ(hooks.errors.size(), 1u) << sym;
        EXPECT_EQ(sg_conditions, before) << sym;
    }
}

// LN6 decodes only when 29 rules are allowed (see the decoding table), and the file reader refuses
// it. The message names the offending word, and an empty line yields an empty word in the message.
TEST_F(SpaceGroupTest, UndecodedWordsStopWithTheirMessage) {
    write("M.pos",
          "\nSIXN\nx\n0\n2\nK=0 LN2\nH=0 K=0 LN6\n"
          "\nEMPTY\nx\n0\n1\n   \n"
          "\nNORULE\nx\n0\n1\nH=0 K=0 \n"
          "\nBADWORD\nx\n0\n1\nH=1 LN2\n"
          "\nSHORT\nx\n0\n3\nLN2\n");
    EXPECT_FALSE(read("SIXN"));
    EXPECT_EQ(hooks.errors.back(), undecoded("LN6"));
    EXPECT_EQ(sg_conditions.cond_line_count, 2);  // the count read from the file stays
    EXPECT_EQ(sg_conditions.cond_word_count[2], 2);
    EXPECT_FALSE(read("EMPTY"));
    EXPECT_EQ(hooks.errors.back(), undecoded(""));
    // Pins the full text for the empty word: two spaces stand between the prefix and the rest.
    EXPECT_EQ(hooks.errors.back(), "Condition d'extinction  non d\xC3\xA9" "cod\xC3\xA9" "e");
    EXPECT_FALSE(read("NORULE"));  // the last word is taken as the rule
    EXPECT_EQ(hooks.errors.back(), undecoded("K=0"));
    EXPECT_FALSE(read("BADWORD"));
    EXPECT_EQ(hooks.errors.back(), undecoded("H=1"));
    EXPECT_FALSE(read("SHORT"));  // lines missing at the end of the file read as empty
    EXPECT_EQ(hooks.errors.back(), undecoded(""));
}

// A non-numeric count, a missing file for a known system, and three codes that select no file each
// add one error, five in all, with full paths in the texts. The tables keep the last good read.
TEST_F(SpaceGroupTest, FileFaultsAreRefusedAndKeepTheTables) {
    write("M.pos", kFixture);
    ASSERT_TRUE(read("P21/C"));
    const TSpaceGroupConditions before = sg_conditions;
    const std::string path = (dir / "M.pos").string();
    write("M.pos", "\nBAD\nx\nzero\n1\nLN2\n");
    EXPECT_FALSE(read("BAD"));
    EXPECT_EQ(hooks.errors.back(), "Invalid numeric format in " + path + ": \"zero\"");
    crystal.system_code = "QUAD";  // no Q.pos in the folder
    EXPECT_FALSE(read("P4"));
    EXPECT_EQ(hooks.errors.back(), "File not found: " + (dir / "Q.pos").string());
    for (const char* code : {"", "X", "../M"}) {
        crystal.system_code = code;
        EXPECT_FALSE(read("P21/C")) << code;
        EXPECT_EQ(hooks.errors.back(), "No space-group file for the crystal system \"" + std::string(code) + "\"");
    }
    EXPECT_EQ(hooks.errors.size(), 5u);
    EXPECT_EQ(sg_conditions, before);
}

// Words before the last are condition words, at most five, and the last is the rule. rules limits
// how many rule names are recognised, and matching is case sensitive. A sixth word is checked
// against the names before the count: the unknown X=Y gives undecoded, the known H=K gives
// too_many_words, and word_count stays 5 in both. d.words is zero-based.
TEST(ConditionWords, DecodingTable) {
    struct Case { const char* line; int rules; DecodeResult result; int words; int w1; int rule; const char* bad; };
    const Case cases[] = {
        {"H=0 L=0 KN2", 28, DecodeResult::ok, 2, 1, 8, ""},
        {"  AH>AK  ", 28, DecodeResult::ok, 0, 0, 4, ""},
        {"L>H AK>AH", 28, DecodeResult::ok, 1, 11, 12, ""},
        {"H=-K   2H+LN4", 28, DecodeResult::ok, 1, 16, 26, ""},
        {"LN2", 28, DecodeResult::ok, 0, 0, 15, ""},
        {"H=0 K=0 LN6", 28, DecodeResult::undecoded, 2, 1, 0, "LN6"},
        {"H=0 K=0 LN6", 29, DecodeResult::ok, 2, 1, 29, ""},
        {"H=0", 28, DecodeResult::undecoded, 0, 0, 0, "H=0"},
        {"H=0 K=0 ln2", 28, DecodeResult::undecoded, 2, 1, 0, "ln2"},
        {"H=0 K=0 L=0 H<0 K<0 LN2", 28, DecodeResult::ok, 5, 1, 15, ""},
        {"H=0 K=0 L=0 H<0 K<0 H=K LN2", 28, DecodeResult::too_many_words, 5, 1, 0, ""},
        {"H=0 K=0 L=0 H<0 K<0 X=Y LN2", 28, DecodeResult::undecoded, 5, 1, 0, "X=Y"},
    };
    // Only the fields that matter for each result are compared: the rule when ok, the offending
    // word when undecoded.
    for (const auto& c : cases) {
        DecodedCondLine d;
        std::string bad;
        EXPECT_EQ(decode_condition_line(c.line, c.rules, d, bad), c.result) << c.line;
        EXPECT_EQ(d.word_count, c.words) << c.line;
        if (c.words > 0) {
            EXPECT_EQ(d.words[0], c.w1) << c.line;
        }
        if (c.result == DecodeResult::ok) {
            EXPECT_EQ(d.rule, c.rule) << c.line;
        }
        if (c.result == DecodeResult::undecoded) {
            EXPECT_EQ(bad, c.bad) << c.line;
        }
    }
}

TEST(ConditionWords, DisplayTextsMatchTheRules) {
    // Rule codes are one-based while these arrays are zero-based. LN6, which decodes as rule 29
    // when 29 rules are allowed, sits at index 28, and AH>AK, rule 4, sits at index 3.
    EXPECT_EQ(rule_names[28], "LN6");
    EXPECT_EQ(rule_texts[28], "L=6n");
    EXPECT_EQ(rule_texts[3], "H>K");  // AH>AK keeps |h| <= |k| but reads "H>K"
    EXPECT_EQ(condition_names[17], "L=-H");
}

class LatticeTest : public CoreTest {
protected:
    int32_t absent(const char* letter, const char* system, int h, int k, int l) {
        crystal.lattice_letter = letter;
        crystal.system_code = system;
        // Starting at -1 shows that test_lattice always writes the flag.
        int32_t a = -1;
        test_lattice(h, k, l, a);
        return a;
    }
};

TEST_F(LatticeTest, CentringTable) {
    struct Case { const char* letter; const char* system; int h, k, l; int absent; };
    const Case cases[] = {
        {"P", "TRIC", 0, 0, 0, 1},  {"P", "TRIC", -3, 0, 1, 0}, {"I", "CUBI", -1, 0, 0, 1},
        {"I", "CUBI", -1, 1, 0, 0}, {"I", "CUBI", -2, -1, 1, 0}, {"F", "CUBI", 1, 1, 1, 0},
        {"F", "CUBI", -1, 1, 3, 0}, {"F", "CUBI", 1, 1, 0, 1},  {"F", "CUBI", 2, 0, -1, 1},
        {"A", "ORTH", 5, -1, 1, 0}, {"A", "ORTH", 0, 1, 0, 1},  {"B", "ORTH", -1, 0, 3, 0},
        {"B", "ORTH", 0, 1, 1, 1},  {"C", "MONO", 1, -1, 0, 0}, {"C", "MONO", -1, 0, 2, 1},
        {"R", "HEXA", 1, 0, 1, 0},  {"R", "HEXA", 1, 0, 0, 1},  {"R", "HEXA", 2, 1, 1, 0},
        {"R", "HEXA", -1, 1, 0, 1}, {"R", "HEXA", -1, -2, 0, 1}, {"R", "HEXA", 0, -1, -2, 0},
        {"R", "RHOM", 1, 0, 0, 0},  {"R", "CUBI", 1, 0, 1, 1},  {"R", "", 1, 0, 1, 1},
        {"N", "TRIC", 1, 0, 0, 1},  {"X", "CUBI", 2, 0, 0, 1},  {"", "CUBI", 2, 0, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(absent(c.letter, c.system, c.h, c.k, c.l), c.absent)
            << c.letter << ' ' << c.system << ' ' << c.h << ' ' << c.k << ' ' << c.l;
}

TEST_F(LatticeTest, ConditionLinesAndTheirDomains) {
    // Builds fresh one-based tables from (word codes, rule) pairs, then replaces sg_conditions
    // whole.
    auto set = [](std::initializer_list<std::pair<std::vector<int>, int>> lines) {
        TSpaceGroupConditions t;
        int m = 0;
        for (const auto& [words, rule] : lines) {
            ++m;
            t.cond_word_count[m] = static_cast<int32_t>(words.size());
            for (std::size_t j = 0; j < words.size(); ++j) t.cond_words[m][static_cast<long>(j + 1)] = words[j];
            t.cond_rule[m] = rule;
        }
        t.cond_line_count = m;
        sg_conditions = t;
    };
    set({{{1, 9}, 8}});  // H=0 L=0 KN2
    // The line applies only where h = 0 and l = 0, and there odd k is absent whatever its sign,
    // while 1 3 0 lies outside its domain.
    EXPECT_EQ(absent("P", "MONO", 0, 3, 0), 1);
    EXPECT_EQ(absent("P", "MONO", 0, -3, 0), 1);
    EXPECT_EQ(absent("P", "MONO", 0, 4, 0), 0);
    EXPECT_EQ(absent("P", "MONO", 1, 3, 0), 0);
    EXPECT_EQ(absent("I", "MONO", 0, 3, 0), 1);  // the lattice decides first: 0 3 0 is odd
    set({{{2}, 8}});     // H<0 KN2: holds for h = 0
    EXPECT_EQ(absent("P", "TRIC", 0, 1, 1), 1);
    EXPECT_EQ(absent("P", "TRIC", 1, 1, 1), 0);
    set({{{10}, 8}});    // L<0 KN2: never for l = 0
    EXPECT_EQ(absent("P", "TRIC", 0, 1, 0), 0);
    set({{{}, 4}});      // AH>AK keeps |h| <= |k|
    // Absent only where |h| > |k|: 2 2 0 is kept because the values are equal, and -3 2 0 is
    // absent like 3 2 0.
    EXPECT_EQ(absent("P", "CUBI", 1, 2, 0), 0);
    EXPECT_EQ(absent("P", "CUBI", 2, 2, 0), 0);
    EXPECT_EQ(absent("P", "CUBI", 3, 2, 0), 1);
    EXPECT_EQ(absent("P", "CUBI", -3, 2, 0), 1);
    set({{{16}, 26}, {{}, 0}, {{}, 29}});  // H=-K 2H+LN4; rules 0 and 29 impose nothing
    // On h = -k, 2h+l must be a multiple of 4. 1 -1 2 gives 4 (kept), 1 -1 1 gives 3 and -1 1 1
    // gives -1 (absent), and -1 1 6 gives 4. 1 1 1 is off the domain.
    EXPECT_EQ(absent("P", "HEXA", 1, -1, 2), 0);
    EXPECT_EQ(absent("P", "HEXA", 1, -1, 1), 1);
    EXPECT_EQ(absent("P", "HEXA", -1, 1, 1), 1);
    EXPECT_EQ(absent("P", "HEXA", -1, 1, 6), 0);
    EXPECT_EQ(absent("P", "HEXA", 1, 1, 1), 0);
}

}  // namespace
}  // namespace torvan
