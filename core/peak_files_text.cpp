// Text peak files: XFIT ".txt" (two layouts) and WINFIT ".dat"; the ".prn" column writer.
#include <algorithm>
#include <string>
#include <string_view>

#include "errors.h"
#include "file_output.h"
#include "list1.h"
#include "number_text.h"
#include "peak_file_finish.h"
#include "peak_files.h"
#include "text_scan.h"
#include "working_data.h"

namespace torvan {
namespace {

// 1-based position of the first `word` in `text`, 0 when absent.
std::size_t position_of(std::string_view text, std::string_view word) {
    const auto p = text.find(word);
    return p == std::string_view::npos ? 0 : p + 1;
}

// Characters `first`..`first + count - 1` (1-based) of a line, as many as there are.
std::string_view columns(std::string_view line, std::size_t first, std::size_t count) {
    if (line.size() < first) return {};
    return line.substr(first - 1, count);
}

// A fixed-column field: its value when the trimmed field is wholly a number, else 0.
double field_value(std::string_view field) {
    double v = 0;
    return convert_real(trim_blanks(field), v) == 0 ? v : 0.0;
}

constexpr std::size_t kTh2Skip = 42;  // characters before the 2-theta in the Th2 layout

// The 2-theta after the first 42 characters of a Th2-layout line. A line with nothing
// there is no peak (the number is never taken from the next line).
void th2_line(std::string_view line, std::size_t line_no, GatheredPeaks& read) {
    TextReader rest(line.size() > kTh2Skip ? line.substr(kTh2Skip) : std::string_view{});
    const std::string_view token = rest.token();
    if (token.empty()) return;
    double two_theta = 0;
    if (convert_real(token, two_theta) != 0)
        refuse("Invalid number in line " + std::to_string(line_no) + ": " + std::string(token));
    read.add(two_theta, 100.0);
}

// Columns 23-29 hold the 2-theta and 57-66 the intensity; a line whose intensity is 0,
// blank or not a number is not a peak (column titles, blank lines).
void fixed_column_line(std::string_view line, GatheredPeaks& read) {
    const double intensity = field_value(columns(line, 57, 10));
    if (intensity == 0) return;
    read.add(field_value(columns(line, 23, 7)), intensity);
}

PeakFileData read_xfit(Bytes bytes) {
    TextReader in(text_of(bytes, TextEnd::at_ctrl_z));
    const std::string_view header = trim_blanks(in.line());
    const bool th2_layout = position_of(header, "Th2") > position_of(header, "Code");
    GatheredPeaks read;
    for (std::size_t line_no = 2; !in.at_end(); ++line_no) {
        if (th2_layout)
            th2_line(in.line(), line_no, read);
        else
            fixed_column_line(in.line(), read);
    }
    FinishRule rule;
    rule.cap_from = 180;
    rule.cap_to = 179;
    // Th2 gives no intensity: every peak is 100, unscaled, and 100 is its raw maximum.
    rule.scale = !th2_layout;
    const float raw_max = read.raw_max;
    PeakFileData list = finish_peak_list(std::move(read), rule);
    if (!th2_layout) list.running_max = raw_max;
    return list;
}

constexpr int kMaxWinfitLines = 50;

PeakFileData read_winfit(Bytes bytes) {
    TextReader in(text_of(bytes, TextEnd::at_ctrl_z));
    const std::string_view header = in.line();
    if (header.find("Sample") == std::string_view::npos || header.find("Position") == std::string_view::npos)
        refuse("It seems not a WINFIT file!");
    // Blank lines (a final empty line, say) hold no peak.
    std::vector<std::string> data;
    while (!in.at_end()) {
        std::string t(trim_blanks(in.line()));
        if (t.empty()) continue;
        if (static_cast<int>(data.size()) == kMaxWinfitLines)
            refuse("A WINFIT file holds at most " + std::to_string(kMaxWinfitLines) + " peaks.");
        std::replace(t.begin(), t.end(), '\t', ' ');
        data.push_back(std::move(t));
    }
    GatheredPeaks read;
    std::string title;
    for (const std::string& t : data) {
        // The sample name, then the numbers up to (not with) the line's last character.
        const auto blank = t.find(' ');
        std::string_view numbers = t;
        title.clear();
        if (blank != std::string::npos) {
            title = t.substr(0, blank);
            numbers = std::string_view(t).substr(blank, t.size() - 1 - blank);
        }
        List1<double, 10> values;
        int32_t count = 0;
        int32_t error = 0;
        split_reals(trim_blanks(numbers), values, count, error);
        if (error != 0 || count == 0) refuse("decode error");
        // A line short of its fifth number has no intensity: 0.
        read.add(values[1], count >= 5 ? values[5] : 0.0);
    }
    FinishRule rule;
    rule.cap_from = 90;
    rule.cap_to = 89;
    const float raw_max = read.raw_max;
    PeakFileData list = finish_peak_list(std::move(read), rule);
    list.title = title;  // the last line's sample name stays
    list.running_max = raw_max;
    return list;
}

}  // namespace

ReadResult<PeakFileData> read_xfit_peaks(Bytes file) { return reader_answer([&] { return read_xfit(file); }); }
ReadResult<PeakFileData> read_winfit_peaks(Bytes file) { return reader_answer([&] { return read_winfit(file); }); }

void write_column_peaks(const std::filesystem::path& path) {
    const int n = peaks.peak_count;
    if (n < 0 || n > kMaxPeaks) throw RangeError("Range check error: peak count " + std::to_string(n));
    TextFileWriter out(path);
    for (int i = 1; i <= n; ++i) out.line(format_fixed(peaks.peak_angle[i], 8, 3));
    out.close();
}

}  // namespace torvan
