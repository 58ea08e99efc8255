// The entry point as the program calls it: buffers in and out, status words, failures,
// the report file, and the shared library's exports.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "engine_test_support.h"

namespace torvan::test {
namespace {

// Degrees per radian as a 32-bit float, widened to double; expected radian values are divided by
// this factor rather than by kRad, so a zero of 0.1 degrees is expected back as 0.1 / 57.29578.
constexpr double kLibDeg = double(57.29578f);
// Written into sigmas and fit before a failing call; any other value found there afterwards means
// the call wrote a result buffer.
constexpr float kSentinel = -777.0f;

// Exact LaB6 data, `n` reflections from a list of twelve, with a zero shift of `shift` degrees.
CalculCall exact_lab6(std::size_t n, double shift) {
    // The true a is 4.15689 and the true zero is `shift`; the start below puts a at 4.1572, so a
    // has to move while the zero starts at its true value.
    const Full truth{shift, 1.540598, 4.15689, 4.15689, 4.15689, 90, 90, 90};
    const std::vector<Hkl> refl = reflections_of(truth, 12);
    const std::vector<float> obs = observed(truth, refl, false, 0.0);
    CalculCall c;
    c.set_title("exact");
    c.system = 'C';
    c.params = {float(shift), 1.540598f, 4.1572f, 4.1572f, 4.1572f, 90.0f, 90.0f, 90.0f};
    // Zero and a are free; the cubic system ties b and c to a.
    c.flags = {1, 0, 1, 0, 0, 0, 0, 0};
    // With n above the list length the index wraps, so for n = 500 and twelve reflections each one
    // appears about 42 times; slots past n stay 0.0 and end the list.
    for (std::size_t i = 0; i < n; ++i) {
        const Hkl& r = refl[i % refl.size()];
        c.h[i] = float(r.h), c.k[i] = float(r.k), c.l[i] = float(r.l);
        c.two_theta[i] = obs[i % refl.size()];
    }
    return c;
}

std::vector<std::string> report() {
    bool lone_lf = false;
    // The report is read from torvan.out in the current directory, which TempCwd makes fresh for
    // each test.
    auto lines = report_lines(read_file("torvan.out"), &lone_lf);
    EXPECT_FALSE(lone_lf) << "every line ends with CR LF";
    return lines;
}

TEST(Calcul, SuccessReturnsTheStatusWordsAndTheResults) {
    TempCwd cwd;
    CalculCall c = exact_lab6(12, 0.1);
    // Word 40 lies past the status words, so it must come back unchanged.
    c.title[40] = 1234;
    c.two_theta[13] = 55.5f;  // after the terminating 0.0
    c.run();
    // The length word 11 followed by eleven character codes, one per 16-bit word.
    const int16_t words[12] = {11, 70, 105, 110, 32, 110, 111, 114, 109, 97, 108, 101};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(c.title[std::size_t(i)], words[i]) << "word " << i + 1;
    EXPECT_EQ(c.title[40], 1234);
    // The zero comes back as the 2-theta zero in radians.
    EXPECT_NEAR(c.params[0], 0.1 / kLibDeg, 2e-7);
    EXPECT_NEAR(c.params[2], 4.15689, 4e-6);
    // Cubic: b and c come back as exact copies of a.
    EXPECT_EQ(c.params[2], c.params[3]);
    EXPECT_EQ(c.params[2], c.params[4]);
    EXPECT_NEAR(c.params[5], 90.0, 1e-4);
    // A zero flag of +1 comes back as +1, unlike the -1 of the eccentricity test.
    EXPECT_EQ(c.flags[0], 1.0f);
    // The angle list comes back as calculated theta without the zero term.
    const Full truth{0.0, 1.540598, 4.15689, 4.15689, 4.15689, 90, 90, 90};
    for (std::size_t i = 0; i < 12; ++i) {
        // Expected theta in degrees: the Bragg 2-theta of the true cell with zero 0, halved.
        const double bragg = model_2theta(truth, {int(c.h[i]), int(c.k[i]), int(c.l[i])}, false, 0.0) / 2.0;
        EXPECT_NEAR(c.two_theta[i], bragg, 2e-5) << "reflection " << i + 1;
    }
    // Slot 12 is the terminator and slot 13 lies beyond it; neither may be rewritten.
    EXPECT_EQ(c.two_theta[12], 0.0f);
    EXPECT_EQ(c.two_theta[13], 55.5f);
    EXPECT_EQ(c.sigmas[1], 0.0f);                    // fixed
    EXPECT_EQ(c.sigmas[3], c.sigmas[2]);             // tied lengths share a*'s error
    // Exact data, so the fit value is near zero.
    EXPECT_LT(c.fit, 1e-4);
}

TEST(Calcul, FiveHundredAnglesWithoutTerminator) {
    TempCwd cwd;
    // All 500 slots are filled, so there is no 0.0 terminator and the count has to stop at the
    // buffer size.
    CalculCall c = exact_lab6(500, 0.0);
    c.run();
    EXPECT_EQ(c.status(), "Fin normale");
    const auto lines = report();
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[3], " Number of reflections     :   500");
    // 28 lines before the reflection table, one line per reflection, and 4 after.
    EXPECT_EQ(lines.size(), 28u + 500u + 4u);
}

TEST(Calcul, EccentricitySignIsConsumedAndReportedAsEOverR) {
    TempCwd cwd;
    CalculCall c = exact_lab6(12, 0.0);
    // A negative zero flag selects the eccentricity model (e/R) instead of a constant shift; the
    // sign is cleared, so the flag comes back as +1.
    c.flags[0] = -1.0f;
    c.params[0] = 0.001f;
    c.run();
    EXPECT_EQ(c.status(), "Fin normale");
    EXPECT_EQ(c.flags[0], 1.0f);
    EXPECT_NEAR(c.params[0], 0.0, 2e-6);  // e/R, no shift in the data
    const auto lines = report();
    ASSERT_GT(lines.size(), 9u);
    EXPECT_EQ(lines[8], "   e/R   Lambda     a       b       c     alpha   beta  gamma");
    // The parameter line starts with the typed start value 0.001, labelled e/R by the header above
    // it.
    EXPECT_EQ(lines[9].substr(0, 7), "0.00100");
}

TEST(Calcul, RhombohedralCellComesBackWithEqualAngles) {
    TempCwd cwd;
    const Full truth{0.0, 1.540598, 5.0, 5.0, 5.0, 80, 80, 80};
    const std::vector<Hkl> refl = reflections_of(truth, 25);
    const std::vector<float> obs = observed(truth, refl, false, 0.0);
    CalculCall c;
    // 'R' ties all lengths and all angles; only a and alpha are flagged, so b, c, beta and gamma
    // follow them.
    c.system = 'R';
    c.params = {0.0f, 1.540598f, 5.02f, 5.02f, 5.02f, 79.5f, 79.5f, 79.5f};
    c.flags = {0, 0, 1, 0, 0, 1, 0, 0};
    set_reflections(c, refl, obs);
    c.run();
    ASSERT_EQ(c.status(), "Fin normale");
    for (int i = 2; i <= 4; ++i) EXPECT_NEAR(c.params[std::size_t(i)], 5.0, 5e-6);
    for (int i = 5; i <= 7; ++i) EXPECT_NEAR(c.params[std::size_t(i)], 80.0, 1e-4);
    // The tied angles report alpha's error.
    EXPECT_EQ(c.sigmas[6], c.sigmas[5]);
    EXPECT_EQ(c.sigmas[7], c.sigmas[5]);
}

// One broken input applied to lab6_call, with the status text expected in the title words and the
// last report line expected.
struct FailureCase {
    const char* name;
    std::function<void(CalculCall&)> setup;
    const char* status;
    const char* last_line;  // nullptr: the report ends after the parameter-count line
};

// lab6_call refines zero and a over seven reflections. Zero reflections or zero unknowns end in
// the matrix inversion error, while one reflection for one unknown or two for two give the count
// error.
TEST(Calcul, FailuresLeaveTheResultBuffersAlone) {
    const std::vector<FailureCase> cases = {
        {"no parameter flagged", [](CalculCall& c) { c.flags = {}; }, "erreur dans matinv CHOLESKI", nullptr},
        {"no reflection, two unknowns", [](CalculCall& c) { c.two_theta[0] = 0.0f; }, "erreur dans matinv CHOLESKI", nullptr},
        {"no reflection, a alone",
         [](CalculCall& c) {
             c.two_theta[0] = 0.0f;
             c.flags[0] = 0.0f;
         },
         "erreur dans matinv CHOLESKI", nullptr},
        {"one reflection, a alone",
         [](CalculCall& c) {
             c.two_theta[1] = 0.0f;
             c.flags[0] = 0.0f;
         },
         "erreur : nombre de reflexions <= nombre de parametres",
         "##### erreur : nombre de reflexions <= nombre de parametres"},
        {"two reflections, two unknowns", [](CalculCall& c) { c.two_theta[2] = 0.0f; },
         "erreur : nombre de reflexions <= nombre de parametres",
         "##### erreur : nombre de reflexions <= nombre de parametres"},
        {"reflection 0 0 0", [](CalculCall& c) { c.h[3] = c.k[3] = c.l[3] = 0.0f; },
         "erreur dans le modele : 1/d**2 nul ou negatif (hkl = 0 0 0 ?)",
         "##### erreur dans le modele : 1/d**2 nul ou negatif (hkl = 0 0 0 ?)"},
        {"sin(theta) above 1", [](CalculCall& c) { c.params[1] = 10.0f; }, "erreur dans le modele : sin(theta) >= 1",
         "##### erreur dans le modele : sin(theta) >= 1"},
        {"index not a number", [](CalculCall& c) { c.k[2] = std::nanf(""); }, "erreur : indice hkl non fini ou hors limites",
         "##### erreur : indice hkl non fini ou hors limites"},
        {"index out of range", [](CalculCall& c) { c.l[2] = 3e9f; }, "erreur : indice hkl non fini ou hors limites",
         "##### erreur : indice hkl non fini ou hors limites"},
        {"flat start cell",
         [](CalculCall& c) {
             c.system = 'T';
             c.params[5] = c.params[6] = c.params[7] = 120.0f;
         },
         "erreur dans invcell : maille degeneree", "##### erreur dans invcell : maille degeneree"},
        {"wavelength not a number", [](CalculCall& c) { c.params[1] = std::nanf(""); },
         "erreur : valeur non finie (NaN ou infini)", "##### erreur : valeur non finie (NaN ou infini)"},
        {"all eight flagged", [](CalculCall& c) { c.flags = {1, 1, 1, 1, 1, 1, 1, 1}; },
         "erreur : on ne peut affiner tous les parametres en meme temps",
         "##### On ne peut affiner tous les parametres en meme temps"},
    };
    for (const FailureCase& fc : cases) {
        SCOPED_TRACE(fc.name);
        // Each case writes its own report in a fresh directory.
        TempCwd cwd;
        CalculCall c = lab6_call();
        fc.setup(c);
        c.sigmas.fill(kSentinel);
        c.fit = kSentinel;
        // Taken after the sentinels are set, so the checks below compare with exactly what was
        // passed in.
        const CalculCall before = c;
        c.run();
        EXPECT_EQ(c.status(), fc.status);
        // Working values stay: the zero halved, the angles as observed theta in radians.
        EXPECT_EQ(c.params[0], before.params[0] * 0.5f);
        // Bytes are compared rather than values, so the NaN wavelength case matches itself.
        for (int i = 1; i < 8; ++i) EXPECT_EQ(std::memcmp(&c.params[std::size_t(i)], &before.params[std::size_t(i)], 4), 0);
        for (float s : c.sigmas) EXPECT_EQ(s, kSentinel);
        EXPECT_EQ(c.fit, kSentinel);
        // Only slots before the first 0.0 are converted; 21.4622 degrees 2-theta, for example, is
        // expected as 21.4622 / 114.59156, about 0.18729 radians of theta.
        for (std::size_t i = 0; i < 7 && before.two_theta[i] != 0.0f; ++i)
            EXPECT_FLOAT_EQ(c.two_theta[i], float(before.two_theta[i] / (2 * kLibDeg)));
        const auto lines = report();
        // Every failing report still has the 17 lines through the parameter-count line; element 15
        // is the cycle count.
        ASSERT_GE(lines.size(), 17u);
        EXPECT_EQ(lines[15].substr(0, 37), " Number of refinement cycles       : ");
        // A case with a message adds one empty line and the message, 19 lines in all.
        if (fc.last_line) {
            ASSERT_EQ(lines.size(), 19u);
            EXPECT_EQ(lines[17], "");
            EXPECT_EQ(lines[18], fc.last_line);
        } else {
            EXPECT_EQ(lines.size(), 17u);
        }
    }
}

TEST(Calcul, WavelengthBesideAFreeCellScaleIsNotASuccess) {
    // lambda and the cell scale move together: the normal equations are singular.
    for (char system : {'C', 'O', 'T'}) {
        TempCwd cwd;
        const Full truth{0.0, 1.540598, 5.4, 7.6, 9.1, 90, 90, 90};
        const std::vector<Hkl> refl = reflections_of(truth, 30);
        // Noise of +-0.002 degrees on the observed angles.
        const std::vector<float> obs = observed(truth, refl, false, 0.002);
        CalculCall c;
        c.system = system;
        c.params = {0.0f, 1.5406f, 5.41f, 7.59f, 9.09f, 90, 90, 90};
        c.flags = {0, 1, 1, 1, 1, 0, 0, 0};
        // Triclinic frees the three angles as well.
        if (system == 'T') c.flags = {0, 1, 1, 1, 1, 1, 1, 1};
        // The cubic start uses a single length because 'C' ties b and c to a; only the absence of
        // success is checked.
        if (system == 'C') c.params = {0.0f, 1.5406f, 4.16f, 4.16f, 4.16f, 90, 90, 90};
        set_reflections(c, refl, obs);
        c.run();
        EXPECT_NE(c.status(), "Fin normale") << system;
    }
}

TEST(Calcul, TitleLengthIsClampedAndTheReportKeepsFiftyCharacters) {
    struct TitleCase {
        int16_t length;
        std::size_t shown;
    };
    // Zero and negative lengths show nothing; 70 and 120 are cut to 50.
    for (TitleCase tc : {TitleCase{0, 0}, TitleCase{-5, 0}, TitleCase{8, 8}, TitleCase{70, 50}, TitleCase{120, 50}}) {
        TempCwd cwd;
        CalculCall c = lab6_call();
        // Word i holds 'a' + i % 26 in its low byte and 0x41 in its high byte, so word 1 is 'b'
        // and a report showing 8 characters reads bcdefghi.
        for (std::size_t i = 1; i < c.title.size(); ++i) c.title[i] = int16_t(0x4100 + 'a' + i % 26);  // high byte ignored
        c.title[0] = tc.length;
        c.run();
        EXPECT_EQ(c.status(), "Fin normale");
        const auto lines = report();
        ASSERT_GT(lines.size(), 1u);
        std::string want;
        for (std::size_t i = 1; i <= tc.shown; ++i) want += char('a' + i % 26);
        EXPECT_EQ(lines[1], want) << "length word " << tc.length;
    }
}

// The report's title line keeps 50 bytes: a character that would not fit goes whole.
TEST(Calcul, TheReportTitleEndsAtAWholeCharacter) {
    TempCwd cwd;
    CalculCall c = lab6_call();
    // 48 one-byte characters plus the two-byte one fill exactly 50 bytes; the three-byte one after
    // them is dropped whole.
    c.set_title(std::string(48, 'a') + "\xC3\xA9\xE2\x82\xAC");  // e-acute ends at byte 50, a euro sign follows
    c.run();
    ASSERT_EQ(c.status(), "Fin normale");
    const auto lines = report();
    ASSERT_GT(lines.size(), 1u);
    EXPECT_EQ(lines[1], std::string(48, 'a') + "\xC3\xA9");
    // 49 + 2 bytes would make 51, so the two-byte character is dropped and only the 49 letters
    // remain.
    c.set_title(std::string(49, 'a') + "\xC3\xA9");  // e-acute across byte 50
    c.run();
    ASSERT_EQ(c.status(), "Fin normale");
    EXPECT_EQ(report()[1], std::string(49, 'a'));
}

TEST(Calcul, ReportIsRewrittenOnEveryCall) {
    TempCwd cwd;
    // 300 reflections give a long report for the short one to replace.
    CalculCall long_call = exact_lab6(300, 0.0);
    long_call.run();
    const auto long_size = std::filesystem::file_size("torvan.out");
    CalculCall short_call = lab6_call();
    short_call.flags = {};
    short_call.run();
    EXPECT_EQ(short_call.status(), "erreur dans matinv CHOLESKI");
    const auto lines = report();
    EXPECT_EQ(lines.size(), 17u);
    // The smaller size shows the old file was cut, with no tail of the long report left over.
    EXPECT_LT(std::filesystem::file_size("torvan.out"), long_size);
}

TEST(Calcul, RefinesEvenWhenTheReportCannotBeWritten) {
    TempCwd cwd;
    // A directory with the report's name blocks the report file.
    std::filesystem::create_directory("torvan.out");  // nothing can be written in its place
    CalculCall c = exact_lab6(12, 0.1);
    c.run();
    EXPECT_EQ(c.status(), "Fin normale");
    EXPECT_NEAR(c.params[2], 4.15689, 4e-6);
    // Nothing is written into the directory either.
    EXPECT_TRUE(std::filesystem::is_empty("torvan.out"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);  // no temporary file left
}

TEST(Calcul, TheReportReplacesALinkOfItsNameAndLeavesItsTarget) {
    TempCwd cwd;
    { std::ofstream("precious.txt") << "keep me"; }
    // The report's name is a symbolic link to another file.
    std::filesystem::create_symlink("precious.txt", "torvan.out");
    CalculCall c = exact_lab6(12, 0.1);
    c.run();
    EXPECT_EQ(c.status(), "Fin normale");
    // The target keeps its content: the report is not written through the link.
    EXPECT_EQ(read_file("precious.txt"), "keep me");
    // A regular file now stands where the link was.
    EXPECT_FALSE(std::filesystem::is_symlink("torvan.out"));
    EXPECT_FALSE(report().empty());
}

TEST(Calcul, TriclinicWithZeroRefinesSevenParameters) {
    TempCwd cwd;
    // Seven unknowns, zero and all six cell parameters, from 40 exact reflections.
    const Full truth{0.04, 1.540598, 5.1, 6.3, 7.4, 82, 95, 103};
    const std::vector<Hkl> refl = reflections_of(truth, 40);
    const std::vector<float> obs = observed(truth, refl, false, 0.0);
    CalculCall c;
    c.system = 'T';
    c.params = {0.0f, 1.540598f, 5.11f, 6.29f, 7.41f, 82.2f, 94.8f, 103.2f};
    c.flags = {1, 0, 1, 1, 1, 1, 1, 1};
    set_reflections(c, refl, obs);
    c.run();
    ASSERT_EQ(c.status(), "Fin normale");
    const auto lines = report();
    ASSERT_GT(lines.size(), 15u);
    // Exactly seven refinement cycles for this data, so any change in how convergence is judged
    // shows here.
    EXPECT_EQ(lines[15], " Number of refinement cycles       :     7");
    for (int i = 2; i < 8; ++i) EXPECT_NEAR(c.params[std::size_t(i)], truth[std::size_t(i)], 1e-6 * truth[std::size_t(i)]);
    // The zero comes back in radians; times kLibDeg it is the 0.04 degrees built into the data.
    EXPECT_NEAR(c.params[0] * kLibDeg, 0.04, 1e-5);
    for (int i = 2; i < 8; ++i) EXPECT_GT(c.sigmas[std::size_t(i)], 0.0f);
}

// The report of one fixed case, against a file checked by hand against the layout.
TEST(Calcul, ReportMatchesTheCheckedFile) {
    TempCwd cwd;
    CalculCall c = lab6_call();
    // Flags become {0, 0, 1, 0, ...}: one unknown.
    c.flags[0] = 0.0f;  // a alone: the zero stays as typed
    c.run();
    ASSERT_EQ(c.status(), "Fin normale");
    const auto got = report();
    const std::string expected_text = read_file(std::filesystem::path(TORVAN_SOURCE_DIR) / "tests/fixtures/engine/lab6_report.out");
    ASSERT_FALSE(expected_text.empty());
    std::vector<std::string> want;
    std::size_t start = 0;
    // The fixture is split on LF only, so its lines must carry no CR; a final LF adds no empty
    // last element, as in report_lines.
    while (start < expected_text.size()) {
        const std::size_t end = expected_text.find('\n', start);
        want.push_back(expected_text.substr(start, end - start));
        start = end == std::string::npos ? expected_text.size() : end + 1;
    }
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
    // report_lines drops the final CR LF, so it is checked on the raw file.
    EXPECT_EQ(read_file("torvan.out").substr(read_file("torvan.out").size() - 2), "\r\n");
}

// ---- The shared library itself ----------------------------------------------------------

TEST(SharedLibrary, ExportsCalculAlone) {
    // nm -D --defined-only lists the symbols the library defines in its dynamic table.
    const std::string command = std::string("nm -D --defined-only '") + TORVAN_LIB_PATH + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        std::istringstream fields(line);
        std::string address, type, name;
        // Each line is address, type and name; a line with fewer fields leaves the name empty and
        // is skipped.
        fields >> address >> type >> name;
        if (!name.empty()) names.push_back(name);
    }
    ASSERT_EQ(::pclose(pipe), 0) << command;
    // Exactly one defined dynamic symbol, calcul.
    EXPECT_EQ(names, std::vector<std::string>{"calcul"});
}

TEST(SharedLibrary, RefinesThroughDlopen) {
    // RTLD_NOW resolves every symbol at load, so an unresolved dependency fails here rather than
    // inside the call.
    void* lib = ::dlopen(TORVAN_LIB_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << ::dlerror();
    auto fn = reinterpret_cast<CalculFn>(::dlsym(lib, "calcul"));
    ASSERT_NE(fn, nullptr);
    {
        // Scoped so the directory is restored and removed before dlclose.
        TempCwd cwd;
        CalculCall c = exact_lab6(12, 0.1);
        c.run(fn);
        EXPECT_EQ(c.status(), "Fin normale");
        EXPECT_NEAR(c.params[2], 4.15689, 4e-6);
        EXPECT_NEAR(c.params[0], 0.1 / kLibDeg, 2e-7);
        EXPECT_TRUE(std::filesystem::exists("torvan.out"));
        CalculCall failing = lab6_call();
        failing.flags = {};
        failing.run(fn);
        EXPECT_EQ(failing.status(), "erreur dans matinv CHOLESKI");
        // 27 is the length of the failure text "erreur dans matinv CHOLESKI".
        EXPECT_EQ(failing.title[0], 27);
    }
    ::dlclose(lib);
}

}  // namespace
}  // namespace torvan::test
