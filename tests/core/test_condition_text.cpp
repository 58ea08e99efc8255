// The conditions as text: the translation of a condition line, the dialog's listing for a
// table of space groups read from the committed data files, held against the reflections
// gemmi allows, and the listings that stop early.
#include <gemmi/symmetry.hpp>

#include <cctype>

#include "condition_text.h"
#include "space_groups.h"
#include "test_support.h"

namespace torvan {
namespace {

using test::CoreTest;
using Lines = std::vector<std::string>;

struct Translation {
    const char* line;
    const char* shown;
};

TEST(TranslateCondition, RuleWordsAfterABlankThenLowerCaseAndCommas) {
    const Translation cases[] = {
        {"H=0 L=0 KN2", "h=0,  l=0,  k=2n"},
        {"K=0 AH>AL", "k=0,  h>l"},
        // A rule word alone, with no blank before it, stays as it is.
        {"LN2", "ln2"},
        // "LN2" first occurs inside "HKLN2" (after a "K"): only "HKLN2" is replaced.
        {"H=0 HKLN2", "h=0,  h+k+l=2n"},
        {"K=0 L+HN4", "k=0,  l+h=4n"},
        {"H=0 -HKLN3", "h=0,  -h+k+l=3n"},
        {"H=0 K=0 LN6", "h=0,  k=0,  l=6n"},
        // ";" separates like a blank; two blanks give an empty field.
        {"H=0;K=0 LN2", "h=0,  k=0,  l=2n"},
        {"H=0  KN2", "h=0,  ,  k=2n"},
        // Only the first occurrence of a word is looked at.
        {"HKLN2 H=0 LN2", "hkln2,  h=0,  ln2"},
    };
    for (const auto& c : cases) EXPECT_EQ(translate_condition(c.line), c.shown) << c.line;
}

// The reflections a listed condition text allows, read from the text alone: each line is
// "where" equalities then one rule ("h=0,  l=0,  k=2n", "2h+l=4n", "h=-k,  l=2n").
struct Linear {
    int h = 0, k = 0, l = 0, c = 0;
    int at(int hh, int kk, int ll) const { return h * hh + k * kk + l * ll + c; }
};

bool parse_linear(const std::string& s, Linear& out) {
    out = {};
    std::size_t i = 0;
    while (i < s.size()) {
        int sign = 1;
        if (s[i] == '+' || s[i] == '-') sign = s[i++] == '-' ? -1 : 1;
        int coef = 0;
        bool digits = false;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            coef = coef * 10 + (s[i++] - '0');
            digits = true;
        }
        if (!digits) coef = 1;
        if (i < s.size() && (s[i] == 'h' || s[i] == 'k' || s[i] == 'l')) {
            int& slot = s[i] == 'h' ? out.h : s[i] == 'k' ? out.k : out.l;
            slot += sign * coef;
            ++i;
        } else if (digits) {
            out.c += sign * coef;
        } else {
            return false;
        }
    }
    return true;
}

struct Term {
    Linear left, right;
    int modulus = 0;  // "= N n"; 0 for an equality
    bool holds(int h, int k, int l) const {
        const int v = left.at(h, k, l) - right.at(h, k, l);
        return modulus ? v % modulus == 0 : v == 0;
    }
};

// Splits a shown line into terms; false when a term is not of a checkable form.
bool parse_line(const std::string& line, std::vector<Term>& terms) {
    terms.clear();
    std::size_t start = 0;
    while (start <= line.size()) {
        const std::size_t comma = line.find(",  ", start);
        const std::string t = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::size_t eq = t.find('=');
        if (eq == std::string::npos) return false;
        Term term;
        std::string right = t.substr(eq + 1);
        if (right.size() >= 2 && right.back() == 'n') {
            term.modulus = std::stoi(right.substr(0, right.size() - 1));
            right = "0";
        }
        if (!parse_linear(t.substr(0, eq), term.left) || !parse_linear(right, term.right)) return false;
        terms.push_back(term);
        if (comma == std::string::npos) break;
        start = comma + 3;
    }
    return !terms.empty();
}

bool is_heading(const std::string& s) {
    return s == "Bravais lattice:" || s == "  " || s == "General position:" || s == "No condition";
}

struct GroupCase {
    const char* system;
    const char* symbol;
    const char* gemmi;  // "" when the listing is not held against gemmi
    Lines shown;
};

class ConditionListingTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        work_values.start_dir = TORVAN_SOURCE_DIR "/data/spacegroups";
    }
};

TEST_F(ConditionListingTest, DialogListsCentringAndConditionsAsGemmiAllows) {
    const GroupCase cases[] = {
        {"CUBI", "P23", "P 2 3", {"No condition"}},
        {"CUBI", "P213", "P 21 3",
         {"General position:", "h=0,  k=0,  l=2n", "h=0,  l=0,  k=2n", "k=0,  l=0,  h=2n"}},
        {"CUBI", "No ext.", "P 1", {"Bravais lattice:", "  ", "No condition"}},
        {"MONO", "P21/C", "P 1 21/c 1", {"General position:", "h=0,  l=0,  k=2n", "k=0,  l=2n"}},
        {"MONO", "C2/C", "C 1 2/c 1", {"Bravais lattice:", "h+k=2n", "  ", "General position:", "k=0,  l=2n"}},
        {"ORTH", "A21MA", "A 21 m a", {"Bravais lattice:", "k+l=2n", "  ", "General position:", "l=0,  h=2n"}},
        {"ORTH", "B222", "B 2 2 2", {"Bravais lattice:", "l+h=2n", "  ", "No condition"}},
        {"ORTH", "FDD2", "F d d 2",
         {"Bravais lattice:", "h+k=2n", "k+l=2n", "l+h=2n", "  ", "General position:", "h=0,  k+l=4n",
          "k=0,  l+h=4n"}},
        {"QUAD", "I41/AMD", "I 41/a m d",
         {"Bravais lattice:", "h+k+l=2n", "  ", "General position:", "l=0,  h=2n", "h=k,  2h+l=4n",
          "h=-k,  2h+l=4n"}},
        {"HEXA", "P61", "P 61", {"General position:", "h=0,  k=0,  l=2n", "h=0,  k=0,  l=3n"}},
        // R on hexagonal axes: the obverse centring line.
        {"HEXA", "R-3C", "R -3 c:H",
         {"Bravais lattice:", "-h+k+l=3n", "  ", "General position:", "h=0,  l=2n", "k=0,  l=2n", "h=-k,  l=2n"}},
        // R on rhombohedral axes is primitive: the heading, but no centring line and no blank.
        {"RHOM", "R-3C", "R -3 c:R",
         {"Bravais lattice:", "General position:", "h=k,  l=2n", "k=l,  h=2n", "l=h,  k=2n"}},
        // Conditions that keep one reflection of each class (|h| against |k|) are listed but
        // are no extinction rule to hold against gemmi.
        {"HEXA", "P63/MMC", "",
         {"General position:", "ah>ak", "h<0,  k>h,  l>h,  k>h", "h>k,  k>h", "h=k,  l=2n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " " + c.symbol);
        crystal.system_code = c.system;
        crystal.space_group = c.symbol;
        ASSERT_TRUE(read_space_group()) << (hooks.errors.empty() ? "" : hooks.errors.back());
        const ConditionListing listing = list_condition_lines(ConditionStyle::dialog);
        EXPECT_EQ(listing.lines, c.shown);
        EXPECT_EQ(listing.message, "");
        EXPECT_EQ(crystal.lattice_letter.str(), std::string(1, c.symbol[0]));
        if (!*c.gemmi) continue;

        std::vector<std::vector<Term>> rules;
        for (const std::string& s : listing.lines) {
            if (is_heading(s)) continue;
            std::vector<Term> terms;
            ASSERT_TRUE(parse_line(s, terms)) << s;
            rules.push_back(terms);
        }
        const gemmi::SpaceGroup* sg = gemmi::find_spacegroup_by_name(c.gemmi);
        ASSERT_NE(sg, nullptr);
        const gemmi::GroupOps ops = sg->operations();
        // The reflections the program enumerates: l >= 0.
        int differ = 0;
        for (int h = -9; h <= 9; ++h)
            for (int k = -9; k <= 9; ++k)
                for (int l = 0; l <= 9; ++l) {
                    if (h == 0 && k == 0 && l == 0) continue;
                    bool allowed = true;
                    for (const auto& terms : rules) {
                        bool applies = true;
                        for (std::size_t t = 0; t + 1 < terms.size(); ++t) applies = applies && terms[t].holds(h, k, l);
                        if (applies && !terms.back().holds(h, k, l)) allowed = false;
                    }
                    if (allowed == ops.is_systematically_absent({h, k, l}) && differ++ < 3)
                        ADD_FAILURE() << h << " " << k << " " << l << (allowed ? " listed as allowed" : " listed as absent");
                }
    }
}

TEST_F(ConditionListingTest, ReportListsTheSameConditionsWithoutHeadings) {
    crystal.system_code = "ORTH";
    crystal.space_group = "FDD2";
    ASSERT_TRUE(read_space_group());
    EXPECT_EQ(list_condition_lines(ConditionStyle::report).lines,
              Lines({"Existence conditions:", "h+k=2n", "k+l=2n", "l+h=2n", "h=0,  k+l=4n", "k=0,  l+h=4n"}));
    crystal.space_group = "No ext.";
    ASSERT_TRUE(read_space_group());
    EXPECT_EQ(list_condition_lines(ConditionStyle::report).lines, Lines({"Existence conditions:"}));
}

TEST_F(ConditionListingTest, EmptySpaceGroupListsNothing) {
    // Condition lines of an earlier generation are not shown under no group at all.
    crystal.system_code = "MONO";
    crystal.space_group = "P21/C";
    ASSERT_TRUE(read_space_group());
    crystal.space_group.clear();
    EXPECT_EQ(list_condition_lines(ConditionStyle::dialog).lines, Lines{});
    EXPECT_EQ(list_condition_lines(ConditionStyle::report).lines, Lines({"Existence conditions:"}));
    EXPECT_TRUE(crystal.lattice_letter.empty());
}

// Tables set by hand: what the dialog decodes and where a listing stops.
struct StopCase {
    const char* what;
    Lines cond_lines;
    Lines shown;  // after "General position:"
    std::string message;
};

TEST_F(ConditionListingTest, DecodesWithAllRuleWordsAndStopsAtTheFaultyLine) {
    const std::string six_words = "H=0 K=0 L=0 H=K K=L L=H LN2";
    const StopCase cases[] = {
        {"LN6 is known to the dialog", {"H=0 K=0 LN6"}, {"h=0,  k=0,  l=6n"}, ""},
        {"an unknown word ends the list after its line",
         {"H=0 KN2", "X=1 LN2", "K=0 LN2"}, {"h=0,  k=2n", "x=1,  l=2n"}, "Condition d'extinction X=1 non d\xC3\xA9" "cod\xC3\xA9" "e"},
        {"an unknown rule word", {"H=0 QN2"}, {"h=0,  qn2"}, "Condition d'extinction QN2 non d\xC3\xA9" "cod\xC3\xA9" "e"},
        {"six condition words", {"K=0 LN2", six_words}, {"k=0,  l=2n", "h=0,  k=0,  l=0,  h=k,  k=l,  l=h,  l=2n"},
         "Space group P1: more than 5 condition words on a line"},
        {"seven lines", {"HN2", "KN2", "LN2", "HN2", "KN2", "LN2", "HN4"}, {"hn2", "kn2", "ln2", "hn2", "kn2", "ln2"},
         "Space group P1: 7 condition lines, at most 6 can be used"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        crystal.system_code = "TRIC";
        crystal.space_group = "P1";
        TSpaceGroupConditions t;
        t.cond_line_count = static_cast<int32_t>(c.cond_lines.size());
        for (std::size_t m = 0; m < c.cond_lines.size(); ++m) t.cond_lines[static_cast<long>(m + 1)] = c.cond_lines[m];
        sg_conditions = t;
        const ConditionListing listing = list_condition_lines(ConditionStyle::dialog);
        Lines expected{"General position:"};
        expected.insert(expected.end(), c.shown.begin(), c.shown.end());
        EXPECT_EQ(listing.lines, expected);
        EXPECT_EQ(listing.message, c.message);
        EXPECT_TRUE(hooks.errors.empty());  // the caller shows the message
    }
    // The decoded indices of "H=0 K=0 LN6": words H=0 (1) and K=0 (5), rule 29.
    TSpaceGroupConditions t;
    t.cond_line_count = 1;
    t.cond_lines[1] = "H=0 K=0 LN6";
    sg_conditions = t;
    list_condition_lines(ConditionStyle::dialog);
    EXPECT_EQ(sg_conditions.cond_word_count[1], 2);
    EXPECT_EQ(sg_conditions.cond_words[1][1], 1);
    EXPECT_EQ(sg_conditions.cond_words[1][2], 5);
    EXPECT_EQ(sg_conditions.cond_rule[1], 29);
}

}  // namespace
}  // namespace torvan
