// Rietveld ".dat" profiles: read only.
#include <algorithm>
#include <string>
#include <vector>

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

}  // namespace

ReadResult<ProfileData> read_rietveld_profile(Bytes file) { return reader_answer([&] { return read_rietveld(file); }); }

}  // namespace torvan
