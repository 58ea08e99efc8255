// Rietveld ".dat" and Sietronics CPI ".cpi" profiles, and the CPI writer.
#include <cctype>
#include <string>

#include "file_input.h"
#include "number_text.h"
#include "profile_files.h"
#include "profile_points.h"
#include "text_scan.h"
#include "working_data.h"

namespace torvan {
namespace {

// The text between "SampleIdent" plus one character and the character before "DataFileName".
std::string rietveld_title(const std::string& line) {
    const auto p = line.find("SampleIdent");
    const auto q = line.find("DataFileName");
    if (p == std::string::npos || q == std::string::npos) return {};
    const std::size_t from = p + 12;  // 0-based start of the title
    if (q < 1 || q - 1 <= from) return {};
    return std::string(trim_blanks(std::string_view(line).substr(from, q - 1 - from)));
}

// Value after each of "Alpha1", "Alpha2" and "Ratio", searched in this order, each in what
// is left after the keyword before it.
void rietveld_radiation(std::string line, ParsedProfile& p) {
    double* fields[] = {&p.lambda1, &p.lambda2, &p.ratio};
    const char* keys[] = {"Alpha1", "Alpha2", "Ratio"};
    for (int k = 0; k < 3; ++k) {
        const std::string key = keys[k];
        const auto pos = line.find(key);
        if (pos == std::string::npos) continue;
        const std::size_t cut = std::min(line.size(), pos + key.size() + 1);
        line = std::string(trim_blanks(std::string_view(line).substr(cut)));
        const std::string value = line.substr(0, line.find(' '));
        double v = 0;
        *fields[k] = convert_real(value, v) == 0 ? check_finite(v) : 0.0;
    }
    p.lambda = mean_wavelength(p.lambda1, p.lambda2, p.ratio);
}

ParsedProfile parse_rietveld(const std::filesystem::path& path) {
    TextCursor in = TextCursor::load(path);
    ParsedProfile p;
    const std::string first = in.read_line();
    if (!first.empty()) {
        if (first.find("SampleIdent") == std::string::npos)
            throw ProfileRefused("Error while reading the wavelength in Rietvelf File");
        p.title = rietveld_title(first);
        in.skip_line();
        rietveld_radiation(in.read_line(), p);
        in.skip_line();
    } else {
        // No header: lines 2 to 4 hold nothing this reader uses.
        for (int i = 0; i < 3; ++i) in.skip_line();
    }
    const double start = check_finite(in.read_number());
    const double step = check_finite(in.read_number());
    const double end = check_finite(in.read_number());
    in.skip_line();
    std::vector<double> values;
    while (!in.at_end()) {
        const std::string line = in.read_line();
        int error = 0;
        split_all_reals(line, values, error);
        if (!values.empty() && error > 0) throw ProfileRefused("Read error!");
        for (double v : values) {
            check_point_capacity(static_cast<long long>(p.intensity.size()) + 1);
            p.intensity.push_back(static_cast<float>(check_finite(v)));
            p.angle.push_back(point_angle(start, step, static_cast<long>(p.intensity.size())));
        }
    }
    p.angle_min = start;
    p.angle_max = end;
    return p;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

ParsedProfile parse_cpi(const std::filesystem::path& path) {
    TextCursor in = TextCursor::load(path);
    ParsedProfile p;
    p.extreme_min_start = 100000;
    in.skip_line();
    const double start = check_finite(in.read_number());
    in.skip_line();
    const double end = check_finite(in.read_number());
    in.skip_line();
    const double step = check_finite(in.read_number());
    in.skip_line();
    p.anode = in.read_line().substr(0, 2);
    p.lambda = check_finite(in.read_number());
    in.skip_line();
    in.skip_line();
    in.skip_line();
    const std::string title_line = in.read_line();
    p.title = title_line.size() > 11 ? std::string(trim_blanks(std::string_view(title_line).substr(11))) : "";
    in.skip_line();
    while (!in.only_blanks_left()) {
        check_point_capacity(static_cast<long long>(p.intensity.size()) + 1);
        p.intensity.push_back(static_cast<float>(check_finite(in.read_number())));
        p.angle.push_back(point_angle(start, step, static_cast<long>(p.intensity.size())));
    }
    p.angle_min = start;
    p.angle_max = end;
    // Without peaks or calculated reflections the anode gives the two wavelengths here;
    // otherwise the loader completes them.
    if (peaks.peak_count == 0 && calc_refl.calc_count == 0) {
        for (const auto& row : anode_table) {
            if (upper(p.anode) == upper(std::string(row.code))) {
                p.lambda1 = row.kalpha1;
                p.lambda2 = row.kalpha2;
                p.ratio = 0.5;
                break;
            }
        }
    }
    return p;
}

// The shortest fixed-point text of at least `min_decimals` decimals that reads back to `value`
// as a float.
std::string float_text(float value, int width, int min_decimals) {
    for (int d = min_decimals; d <= 12; ++d) {
        const std::string s = format_fixed(value, width, d);
        double back = 0;
        if (convert_real(s, back) == 0 && static_cast<float>(back) == value) return s;
    }
    return format_fixed(value, width, 12);
}

// The step text with the fewest decimals (3 at least) from which the reader computes every
// stored angle back; when the angles are not exactly equally spaced, the closest step.
std::string step_text(const std::string& start_text, int n) {
    double start = 0;
    convert_real(start_text, start);
    const double step = n > 1 ? (static_cast<double>(profile.profile_angle[n]) - profile.profile_angle[1]) / (n - 1) : 0.0;
    for (int d = 3; d <= 15; ++d) {
        const std::string s = format_fixed(step, 7, d);
        double back = 0;
        convert_real(s, back);
        bool all = true;
        for (int i = 1; i <= n && all; ++i) all = point_angle(start, back, i) == profile.profile_angle[i];
        if (all) return s;
    }
    return format_fixed(step, 7, 15);
}

}  // namespace

bool read_rietveld_profile() { return read_rietveld_profile(profile.profile_file_name); }
bool read_rietveld_profile(const std::filesystem::path& path) {
    return read_profile_with([&] { return parse_rietveld(path); });
}

bool read_cpi_profile() { return read_cpi_profile(profile.profile_file_name); }
bool read_cpi_profile(const std::filesystem::path& path) {
    return read_profile_with([&] { return parse_cpi(path); });
}

void write_cpi_profile() { write_cpi_profile(profile.profile_save_name); }
void write_cpi_profile(const std::filesystem::path& path) {
    const int n = profile.profile_count;
    if (n < 1 || n > kMaxProfilePoints) throw RangeError("No pattern!");
    const std::string start = float_text(profile.profile_angle[1], 7, 3);
    TextFileWriter out(path);
    out.line("SIETRONICS XRD SCAN");
    out.line(start);
    out.line(float_text(profile.profile_angle[n], 7, 3));
    out.line(step_text(start, n));
    out.line(profile.profile_anode.str());
    out.line(format_fixed(profile.profile_lambda, 8, 5));
    out.line(date_of_writing());
    out.line("1");
    out.line("SampleIdent " + crystal.work_title);
    out.line("SCANDATA");
    for (int i = 1; i <= n; ++i) out.line(format_fixed(100.0 * profile.profile_intensity[i], 10, 0));
    out.close();
}

}  // namespace torvan
