// The search and classification against the golden lists of the independent reference
// (tools/peak_search_reference.py): a synthetic copper profile and every real ".raw" file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "number_text.h"
#include "peak_search.h"
#include "profile_files.h"
#include "test_support.h"
#include "working_data.h"

namespace torvan::test {
namespace {

// Rooted at the source directory named by TORVAN_SOURCE_DIR, so the fixtures are found whatever
// directory the tests run from.
const std::filesystem::path kFixtures = std::filesystem::path(TORVAN_SOURCE_DIR) / "tests" / "fixtures" / "peak_search";

// Text that convert_real rejects adds a failure, but the test goes on with whatever v then holds.
double number(std::string_view text) {
    double v = 0;
    const int err = convert_real(text, v);
    if (err != 0) ADD_FAILURE() << "not a number: " << text;
    return v;
}

// Splits on single spaces only, so two spaces in a row give an empty word, while a trailing space
// adds none; an empty line gives no words.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> w;
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t j = line.find(' ', i);
        w.push_back(line.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) break;
        i = j + 1;
    }
    return w;
}

struct GoldenPeak {
    double angle, intensity;
    int type;
};
// One search line of a golden file: the three track bar positions, the profile ratio expected
// after the search, and the peaks in found order.
struct GoldenSearch {
    int threshold, min_width, max_width;
    double ratio = 0;
    std::vector<GoldenPeak> peaks;
};
struct Golden {
    std::string anode;
    ContaminationBoxes boxes;
    std::vector<GoldenSearch> searches;
};

// Lines starting with "#" or "profile " are skipped; "ratio" lines and bare peak lines ("angle
// intensity type") attach to the most recent "search" line, so they must come after it.
Golden read_golden(const std::filesystem::path& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    Golden g;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.starts_with("profile ")) continue;
        if (line.starts_with("anode")) {
            // Skips "anode " (six characters); a bare "anode" gives an empty name.
            g.anode = line.size() > 6 ? line.substr(6) : "";
        } else if (line.starts_with("boxes ")) {
            std::vector<std::string> b;
            std::size_t i = 6;
            // Starts after "boxes " and cuts at each "|"; the text after the last bar is the
            // fourth box.
            for (std::size_t j; (j = line.find('|', i)) != std::string::npos; i = j + 1) b.push_back(line.substr(i, j - i));
            b.push_back(line.substr(i));
            EXPECT_EQ(b.size(), 4u);
            // With a wrong field count already reported, resizing keeps b[3] valid so the
            // comparison still runs.
            b.resize(4);
            g.boxes = {b[0], b[1], b[2], b[3]};
        } else if (line.starts_with("search ")) {
            const auto w = words(line);
            g.searches.push_back({static_cast<int>(number(w[1])), static_cast<int>(number(w[2])),
                                  static_cast<int>(number(w[3])), 0, {}});
            // The fourth word is the peak count, used only to reserve; the count checked later is
            // the number of peak lines read.
            g.searches.back().peaks.reserve(static_cast<std::size_t>(number(w[4])));
        } else if (line.starts_with("ratio ")) {
            g.searches.back().ratio = number(line.substr(6));
        } else {
            const auto w = words(line);
            g.searches.back().peaks.push_back({number(w[0]), number(w[1]), static_cast<int>(number(w[2]))});
        }
    }
    return g;
}

// The synthetic profile: its radiation, then one point a line.
void load_xy(const std::filesystem::path& path) {
    std::ifstream in(path);
    ASSERT_TRUE(in) << path;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto w = words(line);
        // Header words are "anode", "radiation" (lambda, lambda1, lambda2, ratio) and "points";
        // every other line is one point.
        if (w[0] == "anode") {
            profile.profile_anode = w[1];
        } else if (w[0] == "radiation") {
            profile.profile_lambda = number(w[1]);
            profile.profile_lambda1 = number(w[2]);
            profile.profile_lambda2 = number(w[3]);
            profile.profile_ratio = number(w[4]);
        } else if (w[0] != "points") {
            // Points are stored from index 1, as the profile arrays are read from 1 to
            // profile_count.
            ++n;
            profile.profile_angle[n] = static_cast<float>(number(w[0]));
            profile.profile_intensity[n] = static_cast<float>(number(w[1]));
        }
    }
    profile.profile_count = n;
}

class GoldenPeakSearch : public CoreTest {
protected:
    // Prepares the loaded profile and runs every search of the golden file on it.
    void check(const std::filesystem::path& golden_path) {
        const Golden g = read_golden(golden_path);
        ASSERT_FALSE(g.searches.empty());
        EXPECT_EQ(profile.profile_anode.str(), g.anode);
        const auto boxes = prepare_peak_search();
        ASSERT_TRUE(boxes);
        // The boxes proposed by one preparation must match the golden ones, and every search of
        // the file then reuses them.
        EXPECT_EQ(*boxes, g.boxes);
        for (const GoldenSearch& s : g.searches) {
            SCOPED_TRACE("positions " + std::to_string(s.threshold) + " " + std::to_string(s.min_width) + " " +
                         std::to_string(s.max_width));
            const int n = run_peak_search(search_parameters(s.threshold, s.min_width, s.max_width), *boxes);
            ASSERT_EQ(n, static_cast<int>(s.peaks.size()));
            for (int i = 1; i <= n; ++i) {
                const GoldenPeak& p = s.peaks[static_cast<std::size_t>(i - 1)];
                // Angles may differ by 1e-6, but intensities must match exactly, since each is the
                // value of a profile point.
                EXPECT_NEAR(peaks.peak_angle[i], p.angle, 1e-6) << "peak " << i;
                EXPECT_EQ(peaks.peak_intensity[i], p.intensity) << "peak " << i;
                EXPECT_EQ(peak_type[i], p.type) << "peak " << i << " at " << p.angle;
            }
            // Compared after each search, as classification may change the profile ratio.
            EXPECT_EQ(profile.profile_ratio, s.ratio);
        }
        EXPECT_TRUE(hooks.errors.empty());
    }
};

TEST_F(GoldenPeakSearch, SyntheticCopperProfile) {
    load_xy(kFixtures / "synthetic_cu.xy");
    ASSERT_EQ(profile.profile_count, 6001);
    check(kFixtures / "synthetic_cu.golden");
}

TEST_F(GoldenPeakSearch, EveryRealBrukerFile) {
    const auto dir = shared_testdata();
    if (dir.empty()) GTEST_SKIP() << "no shared testdata folder beside the project";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "bruker_raw")) {
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        const auto golden = kFixtures / (entry.path().filename().string() + ".golden");
        ASSERT_TRUE(std::filesystem::exists(golden)) << "no golden list: run tools/peak_search_reference.py";
        // Cleared before each file so peaks, radiation and panel state of the previous file cannot
        // carry over.
        reset_working_data();
        ASSERT_TRUE(test::load(read_bruker_profile, entry.path()));
        check(golden);
    }
    // Exactly eight raw files are expected, so a lost or added file shows up here.
    EXPECT_EQ(files, 8);
}

}  // namespace
}  // namespace torvan::test
