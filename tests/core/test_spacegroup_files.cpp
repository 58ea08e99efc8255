// Holds the committed space-group data files to gemmi: for every entry, the merged list of
// the generation equals the list built from gemmi's systematic absences over a box
// larger than any reflection of the range can need.
#include <gemmi/symmetry.hpp>
#include <gemmi/unitcell.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "angles.h"
#include "reflections.h"
#include "space_groups.h"
#include "test_support.h"
#include "text_scan.h"

namespace torvan {
namespace {

using test::CoreTest;

// TORVAN_SOURCE_DIR is a string macro joined to the literal at compile time.
const char* kDataDir = TORVAN_SOURCE_DIR "/data/spacegroups";

struct Entry {
    std::string symbol;
    int number = 0;
    // number stays 0 and gemmi_name empty when the third line does not start with "No. ".
    std::string gemmi_name;  // from the free-text line "No. <n> <gemmi name>"
};

std::vector<Entry> read_entries(char letter) {
    const auto lines = read_text_lines(std::string(kDataDir) + "/" + letter + ".pos");
    std::vector<Entry> out;
    // Any blank line followed by two more lines starts an entry: the next line is the symbol, the
    // one after that the free text.
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
        if (!trim_blanks(lines[i]).empty()) continue;
        Entry e;
        e.symbol = trim_blanks(lines[i + 1]);
        const std::string text(trim_blanks(lines[i + 2]));
        // rfind at position 0 is a prefix test. "No. 14 P 1 21/c 1" gives number 14 and name "P 1
        // 21/c 1".
        if (text.rfind("No. ", 0) == 0) {
            const std::size_t sp = text.find(' ', 4);
            e.number = std::stoi(text.substr(4, sp - 4));
            e.gemmi_name = text.substr(sp + 1);
        }
        out.push_back(e);
    }
    return out;
}

struct SystemCase {
    const char* code;
    char letter;
    std::vector<TCell> cells;
    // Upper end of the 2θ range used for that system.
    double angle_max;
};

// Two cells per system; the monoclinic beta = 130 and the calcite-like rhombohedral cell
// are oblique enough that bounds from the reciprocal lengths lose reflections.
std::vector<SystemCase> system_cases() {
    return {
        {"CUBI", 'C', {{7.1, 7.1, 7.1, 90, 90, 90}, {10.9, 10.9, 10.9, 90, 90, 90}}, 150},
        {"QUAD", 'Q', {{6.3, 6.3, 9.7, 90, 90, 90}, {9.2, 9.2, 5.1, 90, 90, 90}}, 150},
        {"ORTH", 'O', {{5.3, 7.7, 9.1, 90, 90, 90}, {8.8, 6.1, 11.7, 90, 90, 90}}, 130},
        {"HEXA", 'H', {{6.1, 6.1, 9.9, 90, 90, 120}, {9.4, 9.4, 5.3, 90, 90, 120}}, 150},
        {"RHOM", 'R', {{6.375, 6.375, 6.375, 46.1, 46.1, 46.1}, {7.3, 7.3, 7.3, 72, 72, 72}}, 150},
        {"MONO", 'M', {{7.2, 8.9, 10.3, 90, 103.7, 90}, {10, 12, 14, 90, 130, 90}}, 120},
        {"TRIC", 'T', {{6.1, 7.3, 8.2, 81, 95, 102}, {12, 14, 16, 85, 95, 100}}, 70},
    };
}

// The d-values of the merged list built from gemmi's absences, the generation's own rules
// of range and merging applied to them.
std::vector<double> reference_list(const gemmi::GroupOps& ops) {
    const double lambda = work_values.work_lambda;
    // This is Bragg's law, 1/d = 2 sin θ / λ, so the quotient is θ in radians. At 2θ = 150 and λ =
    // 1.5418, smax ≈ 1.253, so d_min ≈ 0.80.
    const double smax = 2 * std::sin(work_values.full_angle_max / kTwoThetaPerRadGen) / lambda;
    const double smin = 2 * std::sin(work_values.full_angle_min / kTwoThetaPerRadGen) / lambda;
    const TCell& c = crystal.cell;
    // Twice what any reflection in range can need: |h| <= a / d_min.
    const int hm = 2 * static_cast<int>(c.a * smax) + 2;
    const int km = 2 * static_cast<int>(c.b * smax) + 2;
    const int lm = 2 * static_cast<int>(c.c * smax) + 2;
    const auto& b = crystal.b_matrix;
    std::vector<double> d;
    for (int h = -hm; h <= hm; ++h)
        for (int k = -km; k <= km; ++k)
            for (int l = 0; l <= lm; ++l) {
                if (h == 0 && k == 0 && l == 0) continue;
                const double x = b[0][0] * h + b[0][1] * k + b[0][2] * l;
                const double y = b[1][0] * h + b[1][1] * k + b[1][2] * l;
                const double z = b[2][0] * h + b[2][1] * k + b[2][2] * l;
                // q is |B·hkl|², that is 1/d², so the range test compares squares and avoids a
                // square root.
                const double q = x * x + y * y + z * z;
                if (q < smin * smin || q > smax * smax) continue;
                if (ops.is_systematically_absent({h, k, l})) continue;
                d.push_back(1 / std::sqrt(q));
            }
    // Descending d matches the order of calc_d, whose first entry is compared with ref[0].
    std::sort(d.begin(), d.end(), std::greater<>());
    std::vector<double> merged;
    for (std::size_t i = 0; i < d.size();) {
        merged.push_back(d[i]);
        std::size_t j = i + 1;
        while (j < d.size() && std::fabs(d[j] - d[i]) <= 0.001) ++j;
        i = j;
    }
    return merged;
}

class SpaceGroupFiles : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        work_values.start_dir = kDataDir;
        work_values.work_lambda = 1.5418;
        work_values.full_angle_min = 5;
    }

    // Compares one entry on one cell; returns the number of merged entries.
    int compare(const SystemCase& sc, const TCell& cell, const Entry& e, const gemmi::GroupOps& ops) {
        // The cell, system and symbol are set before generate_reflections, which reads them from
        // crystal.
        crystal.cell = cell;
        crystal.system_code = sc.code;
        crystal.space_group = e.symbol;
        work_values.full_angle_max = sc.angle_max;
        hooks.errors.clear();
        generate_reflections();
        const std::string where = std::string(sc.code) + " " + e.symbol + " a=" + std::to_string(cell.a);
        EXPECT_TRUE(hooks.errors.empty()) << where << ": " << (hooks.errors.empty() ? "" : hooks.errors[0]);
        std::vector<double> ref = reference_list(ops);
        // The comparison assumes the generated list stops at 999 entries, so the reference is cut
        // the same way.
        if (ref.size() > 999) ref.resize(999);
        const int n = calc_refl.calc_count;
        EXPECT_EQ(n, static_cast<int>(ref.size())) << where;
        const gemmi::UnitCell uc(cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma);
        // Looping to the shorter length keeps a count mismatch, already reported, from indexing
        // past either list. Each check breaks at its first failure to avoid a cascade of messages.
        for (int i = 1; i <= std::min<int>(n, static_cast<int>(ref.size())); ++i) {
            if (std::fabs(calc_refl.calc_d[i] - ref[static_cast<std::size_t>(i - 1)]) > 2e-5) {
                ADD_FAILURE() << where << ": entry " << i << " d " << calc_refl.calc_d[i] << ", gemmi "
                              << ref[static_cast<std::size_t>(i - 1)];
                break;
            }
            // The indices shown are those of a reflection gemmi allows, at the d shown.
            const gemmi::Op::Miller hkl{calc_refl.calc_h[i], calc_refl.calc_k[i], calc_refl.calc_l[i]};
            if (ops.is_systematically_absent(hkl)) {
                ADD_FAILURE() << where << ": entry " << i << " shows the absent reflection " << hkl[0] << ' '
                              << hkl[1] << ' ' << hkl[2];
                break;
            }
            // (relative: the cell mathematics' truncated degree constant moves d by a few 1e-6 of it)
            if (std::fabs(calc_refl.calc_d[i] - uc.calculate_d(hkl)) > 1e-5 * calc_refl.calc_d[i]) {
                ADD_FAILURE() << where << ": entry " << i << " d " << calc_refl.calc_d[i] << " shows " << hkl[0] << ' '
                              << hkl[1] << ' ' << hkl[2] << " at " << uc.calculate_d(hkl);
                break;
            }
        }
        return n;
    }
};

// Each entry's free-text name must resolve in gemmi to the same group number, and each must give
// more than ten merged reflections on both cells. The numbers seen must run from 1 to 230 with 230
// distinct values.
TEST_F(SpaceGroupFiles, EveryEntryMatchesGemmi) {
    std::set<int> numbers;
    for (const SystemCase& sc : system_cases()) {
        const std::vector<Entry> entries = read_entries(sc.letter);
        ASSERT_FALSE(entries.empty()) << sc.letter;
        for (const Entry& e : entries) {
            const gemmi::SpaceGroup* sg = gemmi::find_spacegroup_by_name(e.gemmi_name);
            ASSERT_NE(sg, nullptr) << e.symbol << " \"" << e.gemmi_name << "\"";
            ASSERT_EQ(sg->number, e.number) << e.symbol;
            numbers.insert(sg->number);
            const gemmi::GroupOps ops = sg->operations();
            for (const TCell& cell : sc.cells) EXPECT_GT(compare(sc, cell, e, ops), 10) << e.symbol;
        }
    }
    EXPECT_EQ(numbers.size(), 230u);
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 230);
}

TEST_F(SpaceGroupFiles, HoldTheUsualSettings) {
    // The rhombohedral symbols appear in both the H and the R files.
    const std::map<char, std::vector<std::string>> wanted = {
        {'M', {"P21/C", "P21/N", "P21/A", "C2/C", "I2/A", "A2/N", "C2/M", "CC", "P2/C"}},
        {'O', {"PNMA", "PBNM", "PNAM", "PMCN", "CMCM", "CMCA", "CMCE", "FDDD", "P212121"}},
        {'H', {"R3", "R-3", "R32", "R3M", "R3C", "R-3M", "R-3C", "P63/MMC", "P31C", "P321", "P312"}},
        {'R', {"R3", "R-3", "R32", "R3M", "R3C", "R-3M", "R-3C"}},
        {'C', {"FM-3M", "FD-3M", "IA-3D", "PN-3N", "PM-3N"}},
        {'Q', {"I41/AMD", "P42/MNM", "P4/NMM"}},
        {'T', {"P1", "P-1"}},
    };
    std::set<std::string> all;
    for (const auto& [letter, syms] : wanted) {
        std::set<std::string> have;
        for (const Entry& e : read_entries(letter)) {
            // Within one file, symbols must be unique and already uppercase.
            EXPECT_TRUE(have.insert(e.symbol).second) << "duplicate " << e.symbol;
            EXPECT_EQ(e.symbol, ascii_upper(e.symbol));
            all.insert(e.symbol);
        }
        for (const std::string& s : syms) EXPECT_TRUE(have.count(s)) << letter << " lacks " << s;
    }
    // No skipped line may be taken for a symbol.
    for (const char letter : std::string("CQOHRMT"))
        for (const Entry& e : read_entries(letter)) EXPECT_FALSE(all.count("No. " + std::to_string(e.number) + " " + e.gemmi_name));
}

// The two oblique cells keep the reflections the reciprocal-length bound loses.
TEST_F(SpaceGroupFiles, ObliqueCellsKeepHighIndexReflections) {
    struct Case { const char* system; const char* group; TCell cell; double hi; int h, k, l; };
    const Case cases[] = {
        {"RHOM", "No ext.", {6.375, 6.375, 6.375, 46.1, 46.1, 46.1}, 100, 4, 4, 6},
        {"MONO", "No ext.", {10, 12, 14, 90, 130, 90}, 120, -6, 2, 14},
    };
    for (const Case& c : cases) {
        crystal.cell = c.cell;
        crystal.system_code = c.system;
        crystal.space_group = c.group;
        work_values.full_angle_max = c.hi;
        generate_reflections();
        const auto& b = crystal.b_matrix;
        const double x = b[0][0] * c.h + b[0][1] * c.k + b[0][2] * c.l;
        // Only the upper-triangle entries of b_matrix enter this d.
        const double y = b[1][1] * c.k + b[1][2] * c.l;
        const double z = b[2][2] * c.l;
        const double d = 1 / std::sqrt(x * x + y * y + z * z);
        bool found = false;
        // 0.001 matches the merge tolerance, so a merged entry still counts as containing the
        // reflection.
        for (int i = 1; i <= calc_refl.calc_count; ++i) found = found || std::fabs(calc_refl.calc_d[i] - d) < 0.001;
        EXPECT_TRUE(found) << c.system << " d " << d;
        const gemmi::SpaceGroup* p1 = gemmi::find_spacegroup_by_name("P 1");
        // "No ext." imposes no absences, so the count must equal gemmi's P 1 reference, cut at
        // 999.
        EXPECT_EQ(calc_refl.calc_count, static_cast<int>(std::min<std::size_t>(999, reference_list(p1->operations()).size())));
    }
}

}  // namespace
}  // namespace torvan
