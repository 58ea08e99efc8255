// Every buffer and every report byte of a set of fixed calls, bit for bit, against files
// recorded from the library before its arithmetic and report writer were made faster.
// A reordered sum or a changed rounding shows here as a changed bit.
#include <sys/resource.h>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>

#include "engine_test_support.h"

namespace torvan::test {
namespace {

// Data of a known cell; `flags` as the program sends them (-1 for the zero selects e/R).
CalculCall synthetic(char system, const Full& truth, const Full& start, const std::array<float, 8>& flags,
                     double noise, std::size_t count) {
    const bool eccentric = flags[0] == -1.0f;
    const std::vector<Hkl> refl = reflections_of(truth, count);
    CalculCall c;
    c.set_title(std::string("recorded ") + system);
    c.system = int16_t(system);
    for (std::size_t i = 0; i < 8; ++i) c.params[i] = float(start[i]);
    c.flags = flags;
    set_reflections(c, refl, observed(truth, refl, eccentric, noise));
    return c;
}

struct RecordedCase {
    const char* name;
    std::function<CalculCall()> make;
};

const std::vector<RecordedCase>& recorded_cases() {
    static const std::vector<RecordedCase> cases = {
        {"triclinic_500", [] { return triclinic_500(); }},
        {"lab6_zero", [] { return lab6_call(); }},
        {"lab6_a_only",
         [] {
             CalculCall c = lab6_call();
             c.flags[0] = 0.0f;
             return c;
         }},
        {"rhombohedral_noisy",
         [] {
             return synthetic('R', {0.0, 1.540598, 5.0, 5.0, 5.0, 80, 80, 80}, {0.0, 1.540598, 5.02, 5.02, 5.02, 79.5, 79.5, 79.5},
                              {0, 0, 1, 0, 0, 1, 0, 0}, 0.002, 25);
         }},
        {"hexagonal_zero",
         [] {
             return synthetic('H', {-0.03, 1.540598, 3.21, 3.21, 5.21, 90, 90, 120}, {0.0, 1.540598, 3.2, 3.2, 5.2, 90, 90, 120},
                              {1, 0, 1, 0, 1, 0, 0, 0}, 0.003, 30);
         }},
        {"orthorhombic_eccentric",
         [] {
             return synthetic('O', {0.002, 1.540598, 5.4, 7.6, 9.1, 90, 90, 90}, {0.001, 1.540598, 5.41, 7.59, 9.09, 90, 90, 90},
                              {-1, 0, 1, 1, 1, 0, 0, 0}, 0.003, 40);
         }},
        {"monoclinic_lambda_fixed",
         [] {
             return synthetic('M', {0.05, 1.540598, 6.2, 7.3, 8.4, 90, 104.5, 90}, {0.0, 1.540598, 6.19, 7.31, 8.41, 90, 104.3, 90},
                              {1, 0, 1, 1, 1, 0, 1, 0}, 0.004, 60);
         }},
        {"no_flag_matinv",
         [] {
             CalculCall c = lab6_call();
             c.flags = {};
             return c;
         }},
        {"too_few_reflections",
         [] {
             CalculCall c = lab6_call();
             c.two_theta[2] = 0.0f;
             return c;
         }},
        {"all_eight_flagged",
         [] {
             CalculCall c = lab6_call();
             c.flags = {1, 1, 1, 1, 1, 1, 1, 1};
             return c;
         }},
        {"lambda_not_finite",
         [] {
             CalculCall c = lab6_call();
             c.params[1] = std::nanf("");
             return c;
         }},
        {"zero_too_wide",  // a zero of -1.5 degrees does not fit F7.5
         [] {
             return synthetic('C', {-1.5, 1.540598, 4.15689, 4.15689, 4.15689, 90, 90, 90},
                              {-1.5, 1.540598, 4.157, 4.157, 4.157, 90, 90, 90}, {1, 0, 1, 0, 0, 0, 0, 0}, 0.002, 12);
         }},
    };
    return cases;
}

std::string hex_words(const char* name, const float* v, std::size_t n) {
    std::string out;
    for (std::size_t start = 0; start < n; start += 10) {
        char head[48];
        std::snprintf(head, sizeof head, "%s[%zu]", name, start);
        out += head;
        for (std::size_t i = start; i < n && i < start + 10; ++i) {
            uint32_t bits = 0;
            std::memcpy(&bits, &v[i], 4);
            char word[16];
            std::snprintf(word, sizeof word, " %08x", unsigned(bits));
            out += word;
        }
        out += '\n';
    }
    return out;
}

// Every buffer the library writes or works in, as the bits of each value.
std::string buffer_record(const CalculCall& c) {
    std::string out = "status " + c.status() + "\n";
    for (std::size_t start = 0; start < c.title.size(); start += 10) {
        out += "title[" + std::to_string(start) + "]";
        for (std::size_t i = start; i < start + 10; ++i) {
            char word[8];
            std::snprintf(word, sizeof word, " %04x", unsigned(uint16_t(c.title[i])));
            out += word;
        }
        out += '\n';
    }
    out += hex_words("params", c.params.data(), 8);
    out += hex_words("flags", c.flags.data(), 8);
    out += hex_words("sigmas", c.sigmas.data(), 8);
    out += hex_words("fit", &c.fit, 1);
    out += hex_words("two_theta", c.two_theta.data(), c.two_theta.size());
    return out;
}

std::filesystem::path recorded_dir() { return std::filesystem::path(TORVAN_SOURCE_DIR) / "tests/fixtures/engine/recorded"; }

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string recorded(const char* name, const char* extension) {
    const std::string text = read_file(recorded_dir() / (std::string(name) + extension));
    EXPECT_FALSE(text.empty()) << "no record " << name << extension;
    return text;
}

void expect_buffers_as_recorded(const CalculCall& c, const char* name) {
    const auto got = split_lines(buffer_record(c)), want = split_lines(recorded(name, ".txt"));
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]);
}

void expect_report_as_recorded(const char* name) {
    const std::string want = recorded(name, ".out"), got = read_file("torvan.out");
    EXPECT_EQ(got.size(), want.size());
    const auto got_lines = report_lines(got), want_lines = report_lines(want);
    ASSERT_EQ(got_lines.size(), want_lines.size());
    for (std::size_t i = 0; i < want_lines.size(); ++i) EXPECT_EQ(got_lines[i], want_lines[i]) << "report line " << i + 1;
    EXPECT_TRUE(got == want);
}

// What stands at "torvan.out" before the call.
enum class Before { nothing, longer_report, folder };

// Runs every recorded case in the current locale and compares buffers and report.
void expect_recorded_results(Before before) {
    for (const RecordedCase& rc : recorded_cases()) {
        SCOPED_TRACE(rc.name);
        TempCwd cwd;
        if (before == Before::longer_report) std::ofstream("torvan.out", std::ios::binary) << std::string(40000, 'x') + "\r\n";
        if (before == Before::folder) std::filesystem::create_directory("torvan.out");
        const CalculCall input = rc.make();
        CalculCall c = input;
        c.run();
        EXPECT_EQ(c.h, input.h);
        EXPECT_EQ(c.k, input.k);
        EXPECT_EQ(c.l, input.l);
        EXPECT_EQ(c.system, input.system);
        expect_buffers_as_recorded(c, rc.name);
        if (before != Before::folder) expect_report_as_recorded(rc.name);
    }
}

TEST(RecordedResults, BuffersAndReportsAreBitForBitAsRecorded) { expect_recorded_results(Before::nothing); }

// The report is written over an older one in place: nothing of a longer one may remain.
TEST(RecordedResults, NothingOfALongerOlderReportRemains) { expect_recorded_results(Before::longer_report); }

// Without a report (nothing is even formatted) every result stays the same.
TEST(RecordedResults, AReportThatCannotBeOpenedChangesNoResult) { expect_recorded_results(Before::folder); }

// A file-size limit stops the write part-way: the results are unchanged, and neither a part
// of the report nor the older one stands for it, nor a temporary file.
TEST(RecordedResults, AReportCutShortByAWriteErrorChangesNoResultAndLeavesNoReport) {
    TempCwd cwd;
    std::ofstream("torvan.out", std::ios::binary) << std::string(40000, 'x');
    constexpr rlim_t kLimit = 4096;
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    if (old.rlim_max != RLIM_INFINITY && old.rlim_max < kLimit) GTEST_SKIP() << "file-size limit already below 4 kB";
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
    rlimit limited = old;
    limited.rlim_cur = kLimit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    CalculCall c = triclinic_500();
    c.run();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    expect_buffers_as_recorded(c, "triclinic_500");
    EXPECT_TRUE(std::filesystem::is_empty(cwd.path()));
}

// The program runs in the user's locale (Qt sets it from the environment at start-up);
// a decimal comma must not reach the report.
TEST(RecordedResults, ReportsAreTheSameUnderADecimalCommaLocale) {
    const char* set = nullptr;
    for (const char* name : {"fr_FR.UTF-8", "fr_FR.utf8", "de_DE.UTF-8", "de_DE.utf8", "fr_FR", "de_DE"})
        if ((set = std::setlocale(LC_ALL, name))) break;
    if (!set) GTEST_SKIP() << "no decimal-comma locale installed";
    struct RestoreC {
        ~RestoreC() { std::setlocale(LC_ALL, "C"); }
    } restore;
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    expect_recorded_results(Before::nothing);
}

}  // namespace
}  // namespace torvan::test
