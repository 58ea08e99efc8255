// The files the dialogs are answered with: real ones from the shared test data, the hostile
// ones beside them, files made on the fly from a seed (sound, borderline or corrupt), and
// names that lead nowhere. A recipe names one of them in a sequence:
//   data:DIR/NAME          a file of the shared test data (bruker_raw/..., negative/...)
//   cry:SEED ics:SEED       a cell file made from SEED (.cry, ICSD .ics)
//   xfit:SEED winfit:SEED   a peak file (XFIT .txt, WINFIT .dat)
//   riet:SEED cpi:SEED      a profile (Rietveld .dat, CPI .cpi)
//   pair-peaks:SEED pair-cell:SEED   sound XFIT peaks and the .cry cell they pair with (the
//                           same SEED gives the same crystal): the opening of a seed
//   xtal-cell:SEED xtal-peaks:SEED xtal-dif:SEED xtal-riet:SEED xtal-cpi:SEED
//                           a crystal of any system in Mo, Cu, Co or Fe K-alpha (crystal_of):
//                           its .cry cell (a little off), its XFIT peaks (no wavelength: the
//                           Lambda dialog asks), its Bruker .dif peaks with the wavelength, its
//                           Rietveld and CPI profiles with the wavelength or without
//   bytes:SEED.EXT          random bytes
//   cut:SEED:DIR/NAME       a real file cut short;  flip:SEED:DIR/NAME  with bytes changed
//   empty.EXT  missing.EXT  an empty file, a name that does not exist
//   dir                     the start directory itself
//   save:NAME               a name in the start directory to save to (made first when it
//                           starts with "old-")
// Kept cases name made files by their seed: what a recipe makes must stay as it is (a new kind
// of file is a new prefix).
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "crystal_model.h"
#include "monkey.h"
#include "number_text.h"

namespace torvan::monkey {
namespace fs = std::filesystem;
namespace {

const std::array<const char*, 8> kRealProfiles = {
    "bruker_raw/dash__Tutorial_06.raw",  "bruker_raw/gsas2tut__Keokuk_kaolinite.RAW",
    "bruker_raw/gsas2tut__LaB6_Jan2018.raw", "bruker_raw/pyxrd__brk_raw1.raw",
    "bruker_raw/pyxrd__brk_raw2.raw",    "bruker_raw/xylib__BT86.raw",
    "bruker_raw/xylib__Cu3Au-1.raw",     "bruker_raw/xylib__format1.raw"};
const std::array<const char*, 2> kNegative = {"negative/xrdpattern__bruker_RAW4.raw", "negative/xylib__D1A5.dat"};

std::string fixed(double v, int decimals) { return format_fixed(v, 1, decimals); }

// A value of a cell box: sound most of the time, otherwise at or past a limit.
std::string cell_number(Rng& r, double sound) {
    static const std::array<const char*, 9> odd = {"0", "-4", "1e999", "nan", "1,5", "abc", "", "1e-300", "99999999"};
    return r.chance(95) ? fixed(sound, 4) : std::string(r.pick(odd));
}

struct CellPick {
    const char* system;
    const char* group;
    double a, b, c, alpha, beta, gamma;
};

CellPick draw_cell(Rng& r) {
    static const std::array<CellPick, 12> cells = {{
        {"CUBI", "P m -3 m", 4.1569, 4.1569, 4.1569, 90, 90, 90},  // LaB6, as the LaB6 profile
        {"CUBI", "F m -3 m", 3.7490, 3.7490, 3.7490, 90, 90, 90},  // Cu3Au
        {"CUBI", "No ext.", 4.0, 4.0, 4.0, 90, 90, 90},
        {"CUBI", "F d -3 m", 5.4309, 5.4309, 5.4309, 90, 90, 90},
        {"QUAD", "I 41/a m d", 3.785, 3.785, 9.514, 90, 90, 90},
        {"ORTH", "P n m a", 5.75, 7.97, 4.96, 90, 90, 90},
        {"HEXA", "P 63 m c", 3.2498, 3.2498, 5.2066, 90, 90, 120},  // zincite
        {"RHOM", "R -3 c", 5.128, 5.128, 5.128, 55.3, 55.3, 55.3},
        {"MONO", "P 21/c", 7.5, 9.1, 6.2, 90, 101.5, 90},
        {"TRIC", "P 1", 5.16, 8.94, 7.39, 91.7, 104.9, 89.8},  // kaolinite
        {"XXXX", "P 1", 5, 5, 5, 90, 90, 90},
        {"", "", 1, 1, 1, 1, 1, 1},
    }};
    // LaB6 most often: the peak files below and the LaB6 profile pair with it.
    CellPick c = r.chance(40) ? cells[0] : r.pick(cells);
    if (r.chance(10)) c.group = r.chance(50) ? "Q 9 9" : "P  M -3 M ";
    return c;
}

std::string crlf(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

std::string cry_text(Rng& r) {
    const CellPick c = draw_cell(r);
    std::string numbers;
    for (double v : {c.a, c.b, c.c, c.alpha, c.beta, c.gamma}) numbers += ' ' + cell_number(r, v);
    if (r.chance(3)) numbers = numbers.substr(0, numbers.size() / 2);  // fewer than six numbers
    std::vector<std::string> lines = {r.chance(10) ? std::string(300, 'T') : "monkey cell", c.system, c.group, numbers};
    if (r.chance(3)) lines.resize(static_cast<std::size_t>(r.below(4)));  // cut short
    return crlf(lines);
}

std::string ics_text(Rng& r) {
    const CellPick c = draw_cell(r);
    std::vector<std::string> lines = {"TITL monkey cell"};
    if (!r.chance(10))
        lines.push_back("CELL a=" + cell_number(r, c.a) + "(1) b=" + cell_number(r, c.b) + "(1) c=" + cell_number(r, c.c) +
                        " A=" + cell_number(r, c.alpha) + " B=" + cell_number(r, c.beta) + " G=" + cell_number(r, c.gamma));
    if (!r.chance(10)) lines.push_back(std::string("SGR  ") + c.group + " (1)");
    return crlf(lines);
}

// XFIT "Th2" layout: 42 characters of other columns, then the 2-theta. The peaks are those of
// a cubic cell in Cu K-alpha, so that they pair with the cells above; some are shifted a
// little, some lines hold no number, and a few files hold more peaks than a list can.
std::string xfit_text(Rng& r) {
    const double a = r.chance(50) ? 4.1569 : r.pick(std::array<double, 4>{4.1569, 3.7490, 4.0, 5.4309});
    std::vector<double> angles;
    for (int h = 1; h <= 6; ++h)
        for (int k = 0; k <= h; ++k)
            for (int l = 0; l <= k; ++l) {
                const double s = 1.5406 * std::sqrt(double(h * h + k * k + l * l)) / (2 * a);
                if (s < 1) angles.push_back(2 * std::asin(s) * 57.2957795 + (r.chance(20) ? r.between(-30, 30) * 0.01 : 0));
            }
    int n = r.chance(70) ? static_cast<int>(angles.size()) : r.between(0, static_cast<int>(angles.size()));
    if (r.chance(5)) n = 501;
    std::vector<std::string> lines = {"  Peak  Code    d-spacing   Th2      FWHM   "};
    const bool hostile = r.chance(20);
    for (int i = 0; i < n; ++i) {
        const double angle = i < static_cast<int>(angles.size()) ? angles[static_cast<std::size_t>(i)] : 10 + 0.3 * i;
        std::string text = fixed(angle, 3);
        if (hostile && r.chance(10)) text = r.pick(std::array<const char*, 5>{"1e999", "nan", "-5", "200", "1,5"});
        lines.push_back("  1  K1   12.345  0.0123   3.5512   0.2211" + text + "   0.05  77");
    }
    return crlf(lines);
}

// The crystal of the sound pairs: a primitive cubic cell, and the cell file's a a little off
// (within the default tolerance of 0.1 degree up to 150 degrees 2-theta), so that a
// refinement has something to do.
struct PairCrystal {
    double a, file_a;
};

PairCrystal pair_crystal(uint64_t seed) {
    Rng r(seed);
    const double a = r.pick(std::array<double, 5>{4.1569, 3.7490, 4.0, 5.4309, 3.6149});
    return {a, a * (1 + r.between(-10, 10) * 1e-5)};
}

// One peak per line of the cubic cell (h^2 + k^2 + l^2 told apart), in the wavelength the
// opening chooses in the "Lambda missing" dialog (Cu, 1.5418), each within 0.005 degree.
std::string pair_peaks_text(uint64_t seed) {
    const PairCrystal c = pair_crystal(seed);
    Rng r(seed + 1);
    std::vector<std::string> lines = {"  Peak  Code    d-spacing   Th2      FWHM   "};
    std::set<int> sums;
    for (int h = 1; h <= 6; ++h)
        for (int k = 0; k <= h; ++k)
            for (int l = 0; l <= k; ++l) sums.insert(h * h + k * k + l * l);
    for (int n : sums) {
        const double s = 1.5418 * std::sqrt(double(n)) / (2 * c.a);
        if (s < 0.96)
            lines.push_back("  1  K1   12.345  0.0123   3.5512   0.2211" +
                            fixed(2 * std::asin(s) * 57.2957795 + r.between(-5, 5) * 0.001, 3) + "   0.05  77");
    }
    return crlf(lines);
}

std::string pair_cell_text(uint64_t seed) {
    const PairCrystal c = pair_crystal(seed);
    const std::string a = fixed(c.file_a, 4);
    return crlf({"monkey pairs", "CUBI", "P m -3 m", a + " " + a + " " + a + " 90 90 90"});
}

// The 2-theta angles of a cubic cell's reflections in Cu K-alpha, below 150 degrees.
std::vector<double> cubic_angles(double a) {
    std::vector<double> angles;
    for (int h = 1; h <= 6; ++h)
        for (int k = 0; k <= h; ++k)
            for (int l = 0; l <= k; ++l) {
                const double s = 1.5406 * std::sqrt(double(h * h + k * k + l * l)) / (2 * a);
                if (s < 0.96) angles.push_back(2 * std::asin(s) * 57.2957795);
            }
    std::sort(angles.begin(), angles.end());
    return angles;
}

// WINFIT: a header with "Sample" and "Position", then a name and numbers per peak, the
// 2-theta first and the intensity fifth; the line's last character is not read.
std::string winfit_text(Rng& r) {
    std::vector<std::string> lines = {"Sample   Position   FWHM   Shape   Area   Intensity"};
    const std::vector<double> angles = cubic_angles(4.1569);
    const int n = r.chance(80) ? std::min<int>(50, static_cast<int>(angles.size())) : r.between(0, 60);
    for (int i = 0; i < n; ++i) {
        const double angle = i < static_cast<int>(angles.size()) ? angles[static_cast<std::size_t>(i)] : 100 + i;
        std::string intensity = std::to_string(r.between(0, 2000));
        if (r.chance(3)) intensity = r.pick(std::array<const char*, 4>{"1e999", "0", "-5", "x"});
        lines.push_back("LaB6 " + fixed(angle, 3) + " 0.1 0.5 12 " + intensity + " ;");
    }
    return crlf(lines);
}

// A measured pattern of LaB6 in Cu K-alpha: background and a peak at each reflection. Some
// are hostile: no step, a step the wrong way, more points than a profile holds, no number.
struct Scan {
    double start, step, end;
    std::vector<std::string> counts;
};

Scan draw_scan(Rng& r) {
    Scan s{10, 0.02, 90, {}};
    switch (r.below(12)) {
    case 0: s.step = 0; break;
    case 1: s.step = -0.02; break;
    case 2: s.end = 5; break;
    case 3: s.step = 0.002; break;  // 40000 points
    default: break;
    }
    const std::vector<double> peaks = cubic_angles(4.1569);
    const int n = s.step > 0 && s.end > s.start ? static_cast<int>((s.end - s.start) / s.step) + 1 : r.between(0, 50);
    for (int i = 0; i < n; ++i) {
        const double x = s.start + i * s.step;
        double y = 50;
        for (double p : peaks) y += 2000 * std::exp(-(x - p) * (x - p) / 0.01);
        s.counts.push_back(std::to_string(static_cast<long>(y)));
    }
    if (!s.counts.empty() && r.chance(5)) s.counts[static_cast<std::size_t>(r.below(static_cast<int>(s.counts.size())))] = "1e999";
    return s;
}

// A Rietveld profile: the title line, the radiation line, the scan's start, step and end, then
// ten counts a line.
std::string rietveld_file(const std::string& title, const std::string& radiation, const Scan& s) {
    std::string text = crlf({"SampleIdent " + title + " DataFileName m.dat", "", radiation, "",
                             fixed(s.start, 3) + " " + fixed(s.step, 4) + " " + fixed(s.end, 3)});
    for (std::size_t i = 0; i < s.counts.size(); i += 10) {
        std::string line;
        for (std::size_t j = i; j < std::min(i + 10, s.counts.size()); ++j) line += " " + s.counts[j];
        text += line + "\r\n";
    }
    return text;
}

// A CPI profile: start, end and step, the anode and the wavelength, the title, then one count a line.
std::string cpi_file(const std::string& title, const std::string& anode, const std::string& lambda, const Scan& s) {
    std::vector<std::string> lines = {"SIETRONICS XRD SCAN", fixed(s.start, 3), fixed(s.end, 3), fixed(s.step, 4),
                                      anode, lambda, "16-Dec-2026", "1", "SampleIdent " + title, "SCANDATA"};
    lines.insert(lines.end(), s.counts.begin(), s.counts.end());
    return crlf(lines);
}

std::string rietveld_text(Rng& r) {
    const Scan s = draw_scan(r);
    return rietveld_file("LaB6 monkey", r.chance(80) ? "Alpha1 1.54056 Alpha2 1.54439 Ratio 0.5" : "Alpha1 x Ratio 0", s);
}

std::string cpi_text(Rng& r) {
    const Scan s = draw_scan(r);
    const std::string anode = r.chance(80) ? "Cu" : "";
    const std::string lambda = r.chance(80) ? "1.54180" : "0";
    return cpi_file("LaB6 monkey", anode, lambda, s);
}

// ---------------------------------------------------------------- crystals of every system

// The lines of a crystal in its wavelength: every d of indices up to 2-theta `max_angle`, the
// equivalents (the same d) once, by increasing angle.
struct Line {
    double two_theta;
    int h, k, l;
};

std::vector<Line> crystal_lines(const CellParams& cell, double lambda, double max_angle) {
    const auto g = reciprocal_metric(cell);
    if (!g) return {};
    const double d_min = lambda / (2 * std::sin(max_angle * kRadPerDeg / 2));
    // |h| = |r . a| <= a / d for the reciprocal vector r of h k l.
    const int hm = static_cast<int>(cell.a / d_min) + 1, km = static_cast<int>(cell.b / d_min) + 1,
              lm = static_cast<int>(cell.c / d_min) + 1;
    std::vector<std::pair<double, Line>> all;  // by d
    for (int h = -hm; h <= hm; ++h)
        for (int k = -km; k <= km; ++k)
            for (int l = 0; l <= lm; ++l) {
                const double q = test::inv_d2(*g, h, k, l);
                if (!(q > 0)) continue;
                const double d = 1 / std::sqrt(q);
                if (d < d_min) continue;
                if (const auto angle = two_theta_of(d, lambda)) all.push_back({d, {*angle, h, k, l}});
            }
    std::sort(all.begin(), all.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    std::vector<Line> lines;
    double last = 0;
    for (const auto& [d, line] : all) {
        if (!lines.empty() && std::fabs(d - last) < 1e-7 * d) continue;
        lines.push_back(line);
        last = d;
    }
    return lines;
}

// A crystal of the system its seed draws, with a group of that system without reflection
// conditions (or none at all), and the anode of its radiation (row of anode_table).
struct Crystal {
    const char* system;
    const char* group;
    CellParams cell;
    int anode;
};

Crystal crystal_of(uint64_t seed) {
    Rng r(seed * 7919 + 13);
    auto in = [&](double lo, double hi) { return lo + (hi - lo) * r.below(10001) / 10000.0; };
    struct System {
        const char* code;
        const char* group;  // no conditions, as "No ext."
    };
    static const std::array<System, 7> systems = {{{"CUBI", "PM-3M"}, {"QUAD", "P4/MMM"}, {"ORTH", "PMMM"},
                                                   {"HEXA", "P6/MMM"}, {"RHOM", "R-3M"}, {"MONO", "P2/M"},
                                                   {"TRIC", "P-1"}}};
    const System& s = r.pick(systems);
    Crystal c{s.code, r.chance(50) ? "No ext." : s.group, {}, 0};
    const std::string code = s.code;
    const double a = in(3.2, 6.5);
    if (code == "CUBI") c.cell = {a, a, a, 90, 90, 90};
    if (code == "QUAD") c.cell = {a, a, in(3.0, 9.5), 90, 90, 90};
    if (code == "ORTH") c.cell = {a, in(3.5, 9.0), in(3.5, 9.0), 90, 90, 90};
    if (code == "HEXA") c.cell = {a, a, in(4.0, 9.0), 90, 90, 120};
    if (code == "RHOM") {
        const double alpha = in(50, 85);
        c.cell = {a + 1, a + 1, a + 1, alpha, alpha, alpha};
    }
    if (code == "MONO") c.cell = {a, in(4.0, 9.0), in(4.0, 9.0), 90, in(92, 118), 90};
    if (code == "TRIC") c.cell = {a, in(4.0, 8.0), in(4.0, 8.0), in(80, 100), in(95, 110), in(80, 100)};
    static const std::array<int, 4> anodes = {1, 2, 3, 4};  // Mo, Cu, Co, Fe
    c.anode = r.pick(anodes);
    return c;
}

const TAnodeRow& anode_of(const Crystal& c) { return anode_table[static_cast<std::size_t>(c.anode - 1)]; }

// The mean wavelength of K-alpha1 and K-alpha2 in the ratio 0.5, as a file that gives both says.
double doublet_mean(const TAnodeRow& a) { return (a.kalpha1 + 0.5 * a.kalpha2) / 1.5; }

// The peaks a measurement of the crystal in `lambda` finds: its first 40 lines from 8 degrees
// up to 140, each within 0.004 degree.
std::vector<double> crystal_peaks(const Crystal& c, double lambda, uint64_t seed) {
    Rng r(seed * 31 + 5);
    std::vector<double> peaks;
    for (const Line& l : crystal_lines(c.cell, lambda, 140))
        if (l.two_theta >= 8 && peaks.size() < 40) peaks.push_back(l.two_theta + r.between(-4, 4) * 0.001);
    return peaks;
}

// The cell file of the crystal: lengths off by up to 1e-4 of themselves and free angles by up
// to 0.01 degree, the system's ties kept, so that a refinement has something to do.
std::string crystal_cell_text(uint64_t seed) {
    const Crystal c = crystal_of(seed);
    Rng r(seed * 17 + 3);
    const std::string code = c.system;
    auto off = [&](double v) { return v * (1 + r.between(-10, 10) * 1e-5); };
    CellParams p = c.cell;
    p.a = off(p.a);
    p.b = code == "CUBI" || code == "QUAD" || code == "HEXA" || code == "RHOM" ? p.a : off(p.b);
    p.c = code == "CUBI" || code == "RHOM" ? p.a : off(p.c);
    if (code == "RHOM") p.alpha = p.beta = p.gamma = p.alpha + r.between(-10, 10) * 1e-3;
    if (code == "MONO") p.beta += r.between(-10, 10) * 1e-3;
    if (code == "TRIC")
        for (double* angle : {&p.alpha, &p.beta, &p.gamma}) *angle += r.between(-10, 10) * 1e-3;
    std::string numbers;
    for (double v : {p.a, p.b, p.c}) numbers += fixed(v, 4) + " ";
    for (double v : {p.alpha, p.beta, p.gamma}) numbers += fixed(v, 3) + " ";
    return crlf({"monkey crystal " + std::to_string(seed), code, c.group, numbers});
}

// XFIT peaks in the mean K-alpha of the crystal's anode, which the Lambda dialog gives.
std::string crystal_xfit_text(uint64_t seed) {
    const Crystal c = crystal_of(seed);
    std::vector<std::string> lines = {"  Peak  Code    d-spacing   Th2      FWHM   "};
    for (double angle : crystal_peaks(c, anode_of(c).kalpha_mean, seed))
        lines.push_back("  1  K1   12.345  0.0123   3.5512   0.2211" + fixed(angle, 3) + "   0.05  77");
    return crlf(lines);
}

// A Bruker DIF2 peak list with the crystal's K-alpha1, K-alpha2 and ratio 0.5: a 256-byte block
// (the magic "DIF2" at 0, the block count at 4, the title at 8, the anode at 188, K-alpha1,
// K-alpha2 and the ratio as floats at 190, 194 and 198), a second block of 96 bytes (its length
// at 256, the peak count at 262, the low angle at 278), then 16-byte records (the angle and the
// intensity as floats); little-endian, blanks elsewhere.
std::string crystal_dif_bytes(uint64_t seed) {
    const Crystal c = crystal_of(seed);
    const TAnodeRow& a = anode_of(c);
    const std::vector<double> peaks = crystal_peaks(c, doublet_mean(a), seed);
    Rng r(seed + 11);
    std::string b(352 + 16 * peaks.size(), ' ');
    auto put = [&](std::size_t at, auto v) {
        char raw[sizeof v];
        std::memcpy(raw, &v, sizeof v);
        for (std::size_t i = 0; i < sizeof v; ++i) b[at + i] = raw[i];  // little-endian host, as the writers
    };
    b.replace(0, 4, "DIF2");
    put(4, int16_t{1});
    b.replace(8, 13, "monkey peaks ");
    b.replace(188, 2, std::string(a.code));
    put(190, static_cast<float>(a.kalpha1));
    put(194, static_cast<float>(a.kalpha2));
    put(198, 0.5f);
    put(256, int16_t{96});
    put(262, static_cast<int16_t>(peaks.size()));
    put(274, 0.0f);
    put(278, peaks.empty() ? 0.0f : static_cast<float>(peaks.front()));
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        put(352 + 16 * i, static_cast<float>(peaks[i]));
        put(352 + 16 * i + 4, static_cast<float>(r.between(10, 100)));
    }
    return b;
}

// A measured pattern of the crystal from 10 to 100 degrees: background and a peak at each line,
// in the crystal's wavelength; whether the file says it is the seed's draw.
struct CrystalScan {
    Scan scan;
    const TAnodeRow* anode;  // none: the file names no wavelength
    const TAnodeRow* measured;
};

// Whether the profiles of the crystal of `seed` name their wavelength: seven in ten.
bool scan_names_wavelength(uint64_t seed) { return !Rng(seed * 3 + 1).chance(30); }

CrystalScan crystal_scan(uint64_t seed) {
    const Crystal c = crystal_of(seed);
    CrystalScan out{{10, 0.02, 100, {}}, scan_names_wavelength(seed) ? &anode_of(c) : nullptr, &anode_of(c)};
    std::vector<double> lines;
    for (const Line& l : crystal_lines(c.cell, doublet_mean(*out.measured), 100)) lines.push_back(l.two_theta);
    const int n = static_cast<int>((out.scan.end - out.scan.start) / out.scan.step) + 1;
    for (int i = 0; i < n; ++i) {
        const double x = out.scan.start + i * out.scan.step;
        double y = 50;
        for (double p : lines)
            if (std::fabs(x - p) < 0.5) y += 1500 * std::exp(-(x - p) * (x - p) / 0.005);
        out.scan.counts.push_back(std::to_string(static_cast<long>(y)));
    }
    return out;
}

std::string crystal_rietveld_text(uint64_t seed) {
    const CrystalScan cs = crystal_scan(seed);
    return rietveld_file("monkey crystal",
                         cs.anode ? "Alpha1 " + fixed(cs.anode->kalpha1, 5) + " Alpha2 " + fixed(cs.anode->kalpha2, 5) +
                                        " Ratio 0.5"
                                  : "Alpha1 0 Alpha2 0 Ratio 0",
                         cs.scan);
}

std::string crystal_cpi_text(uint64_t seed) {
    const CrystalScan cs = crystal_scan(seed);
    return cpi_file("monkey crystal", cs.anode ? std::string(cs.anode->code) : std::string(),
                    cs.anode ? fixed(doublet_mean(*cs.anode), 5) : "0", cs.scan);
}

std::string random_bytes(Rng& r, int size) {
    std::string s(static_cast<std::size_t>(size), '\0');
    for (char& c : s) c = static_cast<char>(r.below(256));
    return s;
}

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw SetupError("the test data file " + p.string() + " is missing");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_all(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

std::string safe_name(std::string s) {
    for (char& c : s)
        if (c == '/' || c == ':' || c == '\\') c = '-';
    return s;
}

// The extension of each entry of a Qt filter ("Bruker Format (*.dif *.DIF);;..."), lower
// case without the dot, and whether the entry names WINFIT peaks or a Rietveld profile.
struct FilterEntry {
    std::string ext;
    bool winfit = false;
};

std::vector<FilterEntry> filter_entries(const QString& filter) {
    std::vector<FilterEntry> out;
    static const QRegularExpression pattern(R"(\*\.([A-Za-z0-9]+))");
    for (const QString& entry : filter.split(";;")) {
        const QRegularExpressionMatch m = pattern.match(entry);
        if (m.hasMatch()) out.push_back({m.captured(1).toLower().toStdString(), entry.contains("WINFIT")});
    }
    return out;
}

std::string generated_of(Rng& r, const FilterEntry& e) {
    const std::string seed = std::to_string(r.below(100000));
    const std::string& ext = e.ext;
    // Half the cells, peaks and profiles are of a crystal of any system, in any of four wavelengths.
    const bool crystal = r.chance(50);
    if (ext == "cry") return (crystal ? "xtal-cell:" : "cry:") + seed;
    if (ext == "ics") return "ics:" + seed;
    if (ext == "txt") return (crystal ? "xtal-peaks:" : "xfit:") + seed;
    if (ext == "dif") return r.chance(85) ? "xtal-dif:" + seed : "bytes:" + seed + ".dif";
    if (ext == "dat" && e.winfit) return "winfit:" + seed;
    if (ext == "dat") return r.chance(80) ? (crystal ? "xtal-riet:" : "riet:") + seed : std::string("data:") + kNegative[1];
    if (ext == "cpi") return (crystal ? "xtal-cpi:" : "cpi:") + seed;
    if (ext == "raw") return r.chance(85) ? std::string("data:") + r.pick(kRealProfiles) : std::string("data:") + kNegative[0];
    return "bytes:" + seed + "." + ext;
}

}  // namespace

CrystalInfo crystal_info(uint64_t seed) {
    const Crystal c = crystal_of(seed);
    return {c.system, c.anode, scan_names_wavelength(seed)};
}

fs::path shared_testdata() {
    // Another folder for the test of a missing one.
    const char* other = std::getenv("TORVAN_MONKEY_TESTDATA");
    return other && *other ? fs::path(other) : fs::path(TORVAN_SHARED_DIR) / "testdata";
}

std::optional<std::string> missing_testdata() {
    const fs::path dir = shared_testdata();
    if (!fs::is_directory(dir)) return "the shared test data folder " + dir.string() + " is missing";
    for (const char* name : kRealProfiles)
        if (!fs::is_regular_file(dir / name)) return "the test data file " + (dir / name).string() + " is missing";
    for (const char* name : kNegative)
        if (!fs::is_regular_file(dir / name)) return "the test data file " + (dir / name).string() + " is missing";
    return std::nullopt;
}

fs::path materialise(const std::string& recipe, const fs::path& dir) {
    auto after = [&](std::string_view prefix) { return recipe.substr(prefix.size()); };
    auto seed_of = [](const std::string& s) { return static_cast<uint64_t>(std::stoull(s)); };
    if (recipe.starts_with("data:")) {
        const fs::path p = shared_testdata() / after("data:");
        if (!fs::is_regular_file(p)) throw SetupError("the test data file " + p.string() + " is missing");
        return p;
    }
    if (recipe == "dir") return dir;
    if (recipe.starts_with("missing")) return dir / recipe;
    if (recipe.starts_with("save:")) {
        const fs::path p = dir / after("save:");
        if (after("save:").starts_with("old-")) write_all(p, "old\r\n");
        return p;
    }
    const fs::path target = dir / safe_name(recipe);
    if (recipe.starts_with("empty")) {
        write_all(target, "");
    } else if (recipe.starts_with("cry:")) {
        Rng r(seed_of(after("cry:")));
        write_all(target.string() + ".cry", cry_text(r));
        return target.string() + ".cry";
    } else if (recipe.starts_with("ics:")) {
        Rng r(seed_of(after("ics:")));
        write_all(target.string() + ".ics", ics_text(r));
        return target.string() + ".ics";
    } else if (recipe.starts_with("xfit:")) {
        Rng r(seed_of(after("xfit:")));
        write_all(target.string() + ".txt", xfit_text(r));
        return target.string() + ".txt";
    } else if (recipe.starts_with("pair-peaks:")) {
        write_all(target.string() + ".txt", pair_peaks_text(seed_of(after("pair-peaks:"))));
        return target.string() + ".txt";
    } else if (recipe.starts_with("pair-cell:")) {
        write_all(target.string() + ".cry", pair_cell_text(seed_of(after("pair-cell:"))));
        return target.string() + ".cry";
    } else if (recipe.starts_with("xtal-")) {
        const std::size_t colon = recipe.find(':');
        const std::string kind = recipe.substr(5, colon - 5);
        const uint64_t seed = seed_of(recipe.substr(colon + 1));
        const std::map<std::string, std::pair<std::string, std::function<std::string(uint64_t)>>> made = {
            {"cell", {".cry", crystal_cell_text}},      {"peaks", {".txt", crystal_xfit_text}},
            {"dif", {".dif", crystal_dif_bytes}},       {"riet", {".dat", crystal_rietveld_text}},
            {"cpi", {".cpi", crystal_cpi_text}}};
        const auto it = made.find(kind);
        if (it == made.end()) throw std::runtime_error("unknown file recipe " + recipe);
        const std::string named = target.string() + it->second.first;
        write_all(named, it->second.second(seed));
        return named;
    } else if (recipe.starts_with("winfit:") || recipe.starts_with("riet:") || recipe.starts_with("cpi:")) {
        const std::size_t colon = recipe.find(':');
        Rng r(seed_of(recipe.substr(colon + 1)));
        const std::string kind = recipe.substr(0, colon);
        const std::string text = kind == "winfit" ? winfit_text(r) : kind == "riet" ? rietveld_text(r) : cpi_text(r);
        const std::string named = target.string() + (kind == "cpi" ? ".cpi" : ".dat");
        write_all(named, text);
        return named;
    } else if (recipe.starts_with("bytes:")) {
        Rng r(seed_of(after("bytes:")));
        write_all(target, random_bytes(r, r.chance(20) ? r.below(16) : r.below(4096)));
    } else if (recipe.starts_with("cut:") || recipe.starts_with("flip:")) {
        const bool cut = recipe.starts_with("cut:");
        const std::string rest = after(cut ? "cut:" : "flip:");
        const std::size_t colon = rest.find(':');
        Rng r(seed_of(rest.substr(0, colon)));
        const std::string source = rest.substr(colon + 1);
        std::string bytes = read_all(shared_testdata() / source);
        if (cut) {
            bytes.resize(static_cast<std::size_t>(r.below(static_cast<int>(bytes.size()))));
        } else {
            // Changes fall mostly into the header, where the counts and steps are.
            for (int i = r.between(1, 8); i > 0 && !bytes.empty(); --i) {
                const int limit = r.chance(70) ? std::min<int>(1024, static_cast<int>(bytes.size())) : static_cast<int>(bytes.size());
                bytes[static_cast<std::size_t>(r.below(limit))] = static_cast<char>(r.below(256));
            }
        }
        const fs::path named = dir / (safe_name(recipe) + fs::path(source).extension().string());
        write_all(named, bytes);
        return named;
    } else {
        throw std::runtime_error("unknown file recipe " + recipe);
    }
    return target;
}

std::string draw_dialog_file(Rng& r, const QString& filter, int filter_index, bool save) {
    std::vector<FilterEntry> entries = filter_entries(filter);
    if (entries.empty()) entries.push_back({"txt"});
    // Mostly the format of the command, as users do; now and then another one of the list.
    const bool own = filter_index >= 1 && filter_index <= static_cast<int>(entries.size()) && r.chance(75);
    const FilterEntry& e = own ? entries[static_cast<std::size_t>(filter_index - 1)] : r.pick(entries);
    if (save) {
        switch (r.below(6)) {
        case 0: return "save:cell";
        case 1: return "save:old-cell." + e.ext;
        case 2: return "dir";
        case 3: return "save:no-such-folder/cell." + e.ext;
        default: return "save:out-" + std::to_string(r.below(3)) + "." + e.ext;
        }
    }
    switch (r.below(20)) {
    case 0: return "missing." + e.ext;
    case 1: return "empty." + e.ext;
    case 2: return "dir";
    case 3: return "bytes:" + std::to_string(r.below(100000)) + "." + e.ext;
    case 4: return std::string("data:") + r.pick(kNegative);
    case 5: return "cut:" + std::to_string(r.below(100000)) + ":" + r.pick(kRealProfiles);
    case 6: return "flip:" + std::to_string(r.below(100000)) + ":" + r.pick(kRealProfiles);
    default: return generated_of(r, e);
    }
}

}  // namespace torvan::monkey
