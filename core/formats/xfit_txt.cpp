// XFIT ".txt" peak lists, in either layout: read only.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "list1.h"
#include "number_text.h"
#include "peak_file_finish.h"
#include "peak_files.h"
#include "text_scan.h"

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
    return finish_peak_list(std::move(read), rule);
}

}  // namespace

ReadResult<PeakFileData> read_xfit_peaks(Bytes file) { return reader_answer([&] { return read_xfit(file); }); }

}  // namespace torvan
