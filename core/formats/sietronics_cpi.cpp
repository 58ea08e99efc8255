// Sietronics CPI ".cpi" profiles: the reader and the writer.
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

ProfileData read_cpi(Bytes bytes) {
    TextReader in(text_of(bytes, TextEnd::at_ctrl_z));
    ProfileData p;
    // Each skip_line after a number passes the rest of that number's line.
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
    // The title starts at index 11, which in the written file is the space after "SampleIdent";
    // trimming removes it, and a shorter line gives an empty title.
    p.title = title_line.size() > 11 ? std::string(trim_blanks(title_line.substr(11))) : "";
    in.skip_line();
    while (!in.only_blanks_left()) add_point(p, start, step, in.number());
    p.angle_min = start;
    p.angle_max = end;
    normalise(p, Extremes{0, 100000});
    // anode_row is set only when the anode code matches a table row, ignoring ASCII case;
    // otherwise it keeps its default.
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
    // For example, 10.02f first gives "10.020", which reads back as 10.02 and casts to the same
    // float, so 3 decimals are enough.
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
    // The start is read from its written text, so the steps are tested against the start the
    // reader will see.
    double start = 0;
    convert_real(start_text, start);
    const double step = written_step();
    for (int d = 3; d <= 15; ++d) {
        const std::string s = format_fixed(step, 7, d);
        double back = 0;
        convert_real(s, back);
        bool all = true;
        // A step is accepted only if every stored angle comes back exactly, point 1 through point
        // n.
        for (int i = 1; i <= n && all; ++i) all = point_angle(start, back, i) == profile.profile_angle[i];
        if (all) return s;
    }
    return format_fixed(step, 7, 15);
}

}  // namespace

ReadResult<ProfileData> read_cpi_profile(Bytes file) { return reader_answer([&] { return read_cpi(file); }); }

void write_cpi_profile(const std::filesystem::path& path) {
    const int n = profile.profile_count;
    // A pattern with no point is refused, since the start and end below read points 1 and n.
    if (n < 1 || n > kMaxProfilePoints) throw RangeError("No pattern!");
    // The start text is made first because step_text needs it.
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
    // Intensities are written times 100 as whole numbers with no decimals.
    for (int i = 1; i <= n; ++i) out.line(format_fixed(100.0 * profile.profile_intensity[i], 10, 0));
    out.close();
}

}  // namespace torvan
