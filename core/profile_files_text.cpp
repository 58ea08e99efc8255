// Rietveld ".dat" and Sietronics CPI ".cpi" profiles, and the CPI writer.
#include <algorithm>
#include <string>

#include "ascii_case.h"
#include "file_output.h"
#include "number_text.h"
#include "profile_files.h"
#include "profile_points.h"
#include "text_scan.h"
#include "working_data.h"

namespace torvan {
namespace {

// The text between "SampleIdent" plus one character and the character before "DataFileName".
std::string rietveld_title(std::string_view line) {
    const auto p = line.find("SampleIdent");
    const auto q = line.find("DataFileName");
    if (p == std::string_view::npos || q == std::string_view::npos) return {};
    const std::size_t from = p + 12;  // 0-based start of the title
    if (q < 1 || q - 1 <= from) return {};
    return std::string(trim_blanks(line.substr(from, q - 1 - from)));
}

// Value after each of "Alpha1", "Alpha2" and "Ratio", searched in this order, each in what
// is left after the keyword before it.
void rietveld_radiation(std::string_view line, Radiation& r) {
    double* fields[] = {&r.lambda1, &r.lambda2, &r.ratio};
    const std::string_view keys[] = {"Alpha1", "Alpha2", "Ratio"};
    for (int k = 0; k < 3; ++k) {
        const auto pos = line.find(keys[k]);
        if (pos == std::string_view::npos) continue;
        line = trim_blanks(line.substr(std::min(line.size(), pos + keys[k].size() + 1)));
        double v = 0;
        *fields[k] = convert_real(line.substr(0, line.find(' ')), v) == 0 ? check_finite(v) : 0.0;
    }
    r.lambda = mean_wavelength(r.lambda1, r.lambda2, r.ratio);
}

ProfileData read_rietveld(Bytes bytes) {
    TextReader in(text_of(bytes, TextEnd::at_ctrl_z));
    ProfileData p;
    const std::string_view first = in.line();
    if (!first.empty()) {
        if (first.find("SampleIdent") == std::string_view::npos)
            refuse("Error while reading the wavelength in Rietvelf File");
        p.title = rietveld_title(first);
        in.skip_line();
        rietveld_radiation(in.line(), p.radiation);
        in.skip_line();
    } else {
        // No header: lines 2 to 4 hold nothing this reader uses.
        for (int i = 0; i < 3; ++i) in.skip_line();
    }
    const double start = check_finite(in.number());
    const double step = check_finite(in.number());
    const double end = check_finite(in.number());
    in.skip_line();
    std::vector<double> values;
    while (!in.at_end()) {
        int32_t error = 0;
        split_all_reals(in.line(), values, error);
        if (!values.empty() && error > 0) refuse("Read error!");
        for (double v : values) add_point(p, start, step, v);
    }
    p.angle_min = start;
    p.angle_max = end;
    normalise(p, Extremes{});
    return p;
}

ProfileData read_cpi(Bytes bytes) {
    TextReader in(text_of(bytes, TextEnd::at_ctrl_z));
    ProfileData p;
    in.skip_line();
    const double start = check_finite(in.number());
    in.skip_line();
    const double end = check_finite(in.number());
    in.skip_line();
    const double step = check_finite(in.number());
    in.skip_line();
    p.anode = std::string(in.line().substr(0, 2));
    p.radiation.lambda = check_finite(in.number());
    in.skip_line();
    in.skip_line();
    in.skip_line();
    const std::string_view title_line = in.line();
    p.title = title_line.size() > 11 ? std::string(trim_blanks(title_line.substr(11))) : "";
    in.skip_line();
    while (!in.only_blanks_left()) add_point(p, start, step, in.number());
    p.angle_min = start;
    p.angle_max = end;
    normalise(p, Extremes{0, 100000});
    for (const auto& row : anode_table) {
        if (equal_ignoring_ascii_case(p.anode, row.code)) {
            p.anode_row = &row;
            break;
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
    const double step = written_step();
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

ReadResult<ProfileData> read_rietveld_profile(Bytes file) { return reader_answer([&] { return read_rietveld(file); }); }
ReadResult<ProfileData> read_cpi_profile(Bytes file) { return reader_answer([&] { return read_cpi(file); }); }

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
