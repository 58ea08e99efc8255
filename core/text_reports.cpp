/*
 * Builds the lines of the three text reports from the shared working data, and writes a finished
 * list of lines to a file. Each builder first checks its list count, so an empty or overfull list
 * throws RangeError before any line is made. The profile and peak reports start with the same
 * radiation block, and every label is padded so that all values begin in one column. Intensities
 * go out in raw units again: the profile's through its 0..100 scale and stored extremes, the
 * peaks' through their stored scale factor. write_report writes the lines of any builder
 * unchanged.
 */
#include "text_reports.h"

#include <utility>

#include "condition_text.h"
#include "errors.h"
#include "file_names.h"
#include "file_output.h"
#include "number_text.h"
#include "user_hooks.h"
#include "working_data.h"

namespace torvan {
namespace {

// "name", blanks to 13 characters, ":"; the value follows directly.
std::string label(std::string_view name) {
    std::string s(name);
    // resize pads a short name with blanks and cuts a longer one, so every value starts in column
    // 15; "Lambda" becomes "Lambda" plus 7 blanks, then ":".
    s.resize(13, ' ');
    return s + ":";
}

// An integer right-aligned in `width` characters; wider numbers widen the field.
std::string integer(long v, int width) { return format_fixed(static_cast<double>(v), width, 0); }

// A count outside 1..capacity throws RangeError with the count in its message. Zero fails too, so
// every report needs at least one entry, and an overfull count never indexes past the 1-based
// lists.
void check_count(long count, long capacity, const char* what) {
    if (count < 1 || count > capacity)
        throw RangeError("Range check error: " + std::string(what) + " " + std::to_string(count));
}

// The radiation block shared by the profile and peak reports.
void radiation(std::vector<std::string>& out, const std::string& file, const std::string& title,
               const std::string& anode, double ratio, double lambda, double lambda1, double lambda2) {
    out.push_back(label("File name") + file_part(file));
    out.push_back(label("sample ID") + title);
    out.push_back(label("Anode") + anode);
    // The ratio gets two decimals and the three wavelengths get five, each in a field 8 characters
    // wide.
    out.push_back(label("Ratio") + format_fixed(ratio, 8, 2));
    out.push_back(label("Lambda") + format_fixed(lambda, 8, 5));
    out.push_back(label("Lambda1") + format_fixed(lambda1, 8, 5));
    out.push_back(label("Lambda2") + format_fixed(lambda2, 8, 5));
}

}  // namespace

std::vector<std::string> raw_out_lines() {
    const TProfile& p = profile;
    const int n = p.profile_count;
    check_count(n, kMaxProfilePoints, "profile point count");
    std::vector<std::string> out;
    radiation(out, p.profile_file_name, p.profile_title, p.profile_anode, p.profile_ratio, p.profile_lambda,
              p.profile_lambda1, p.profile_lambda2);
    out.push_back(label("Start angle") + format_fixed(p.profile_angle_min, 8, 2));
    out.push_back(label("Final angle") + format_fixed(p.profile_angle_max, 8, 2));
    // A single point has no step.
    const double step = n >= 2 ? double(p.profile_angle[2]) - double(p.profile_angle[1]) : 0.0;
    // Only the gap between the first two angles is used: angles 10.000 and 10.020 give a step of
    // 0.020, and a single point gives 0.000.
    out.push_back(label("Step Size") + format_fixed(step, 8, 3));
    out.push_back(label("Nb of points") + integer(n, 8));

    // Counts again from the 0..100 scale and the raw extremes it was made with.
    const double f = (p.profile_int_max - p.profile_int_min) * 0.01;
    // With int_min 200 and int_max 1200, f is 10, so a stored 50 prints as 10 * 50 + 200 = 700.
    std::string line;
    for (int i = 1; i <= n; ++i) {
        line += format_fixed(p.profile_angle[i], 8, 3);
        line += format_fixed(f * p.profile_intensity[i] + p.profile_int_min, 8, 0);
        // Five angle and count pairs of 16 characters each make one full line of 80, and the last
        // line takes whatever is left. std::exchange hands the built line to the list and leaves
        // it empty for the next one.
        if (i % 5 == 0 || i == n) out.push_back(std::exchange(line, {}));
    }
    return out;
}

// The header takes the cell and space group from crystal and the wavelength from work_values, then
// the condition lines, then one row for each calculated reflection.
std::vector<std::string> indx_out_lines() {
    const TCalcReflections& r = calc_refl;
    const int n = r.calc_count;
    check_count(n, kMaxCalcList, "calculated reflection count");
    const TCell& c = crystal.cell;
    std::vector<std::string> out;
    out.push_back(label("File name") + file_part(crystal.cell_file_name));
    out.push_back(label("Space Group") + crystal.space_group);
    out.push_back(label("a") + format_fixed(c.a, 8, 4));
    out.push_back(label("b") + format_fixed(c.b, 8, 4));
    out.push_back(label("c") + format_fixed(c.c, 8, 4));
    out.push_back(label("alpha") + format_fixed(c.alpha, 8, 3));
    out.push_back(label("beta") + format_fixed(c.beta, 8, 3));
    out.push_back(label("gamma") + format_fixed(c.gamma, 8, 3));
    out.push_back(label("Lambda") + format_fixed(work_values.work_lambda, 8, 5));
    ConditionListing conditions = list_condition_lines(ConditionStyle::report);
    // All decoded condition lines are copied before the message is shown, so the lines decoded
    // before a failure still appear. The error box does not stop the report.
    for (std::string& line : conditions.lines) out.push_back(std::move(line));
    if (!conditions.message.empty()) show_error(conditions.message);
    out.push_back(label("Nb. of refl.") + integer(n, 8));
    // A blank line separates the header from the table.
    out.emplace_back();
    out.push_back("  N  h  k  l    Dhkl  2Theta   Theta");
    // Each row holds the index, h, k and l in 3-character fields, then d, 2-theta and theta, where
    // theta is half the stored 2-theta: 2-theta 30.000 prints theta 15.000.
    for (int i = 1; i <= n; ++i)
        out.push_back(integer(i, 3) + integer(r.calc_h[i], 3) + integer(r.calc_k[i], 3) + integer(r.calc_l[i], 3) +
                      format_fixed(r.calc_d[i], 8, 4) + format_fixed(r.calc_2theta[i], 8, 3) +
                      format_fixed(0.5 * r.calc_2theta[i], 8, 3));
    return out;
}

std::vector<std::string> dif_out_lines() {
    const TPeakList& p = peaks;
    const int n = p.peak_count;
    check_count(n, kMaxPeaks, "peak count");
    std::vector<std::string> out;
    radiation(out, p.peak_file_name, p.peak_title, p.peak_anode, p.peak_ratio, p.peak_lambda, p.peak_lambda1,
              p.peak_lambda2);
    // Unlike the other reports' counts, this one is written as plain digits after one blank, not
    // right-aligned.
    out.push_back(label("Nb of peaks") + " " + std::to_string(n));
    out.emplace_back();
    out.push_back("  N  2Theta  Intensity");
    // Raw intensities again: a file's peaks were scaled to 100, typed or measured ones never.
    const double f = p.peak_int_scale;
    // Peaks scaled to 100 from a raw maximum of 5000 have a scale of 50, so a stored 40 prints as
    // 2000.
    for (int i = 1; i <= n; ++i)
        out.push_back(integer(i, 3) + format_fixed(p.peak_angle[i], 8, 3) +
                      format_fixed(p.peak_intensity[i] * f, 8, 0));
    return out;
}

std::filesystem::path write_report(const std::string& dir, std::string_view name,
                                   const std::vector<std::string>& lines) {
    const std::filesystem::path path = std::filesystem::path(dir) / name;
    // A link of the report's name is replaced, never written through: a stale link must
    // not turn the report into a write to some other file.
    TextFileWriter out(path, Links::replace);
    for (const std::string& line : lines) out.line(line);
    // The writer is closed before the path is returned, so the caller gets the path only after
    // every line has been handed to the file.
    out.close();
    return path;
}

}  // namespace torvan
