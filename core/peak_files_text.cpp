// Text peak files: XFIT ".txt" (two layouts) and WINFIT ".dat"; the ".prn" column writer.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "errors.h"
#include "file_input.h"
#include "list1.h"
#include "number_text.h"
#include "peak_file_finish.h"
#include "peak_files.h"
#include "ui_hooks.h"
#include "working_data.h"

namespace torvan {
namespace {

bool refuse(const std::string& text) {
    show_error(text);
    return false;
}

bool is_blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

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
std::optional<std::string> th2_line(std::string_view line, std::size_t line_no, GatheredPeaks& read) {
    std::string_view rest = line.size() > kTh2Skip ? line.substr(kTh2Skip) : std::string_view{};
    while (!rest.empty() && is_blank(rest.front())) rest.remove_prefix(1);
    if (rest.empty()) return std::nullopt;
    const auto end = std::find_if(rest.begin(), rest.end(), is_blank);
    const std::string_view token = rest.substr(0, static_cast<std::size_t>(end - rest.begin()));
    double two_theta = 0;
    if (convert_real(token, two_theta) != 0)
        return "Invalid number in line " + std::to_string(line_no) + ": " + std::string(token);
    return read.add(two_theta, 100.0);
}

// Columns 23-29 hold the 2-theta and 57-66 the intensity; a line whose intensity is 0,
// blank or not a number is not a peak (column titles, blank lines).
std::optional<std::string> fixed_column_line(std::string_view line, GatheredPeaks& read) {
    const double intensity = field_value(columns(line, 57, 10));
    if (intensity == 0) return std::nullopt;
    return read.add(field_value(columns(line, 23, 7)), intensity);
}

constexpr int kMaxWinfitLines = 50;

}  // namespace

bool read_xfit_peaks() { return read_xfit_peaks(peaks.peak_file_name); }

bool read_xfit_peaks(const std::filesystem::path& path) {
    try {
        const auto lines = read_peak_text_lines(path);
        const std::string header = lines.empty() ? std::string() : trim_blanks(lines.front());
        const bool th2_layout = position_of(header, "Th2") > position_of(header, "Code");
        GatheredPeaks read;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const auto err = th2_layout ? th2_line(lines[i], i + 1, read) : fixed_column_line(lines[i], read);
            if (err) return refuse(*err);
        }
        FinishRule rule;
        rule.cap_from = 180;
        rule.cap_to = 179;
        // Th2 gives no intensity: every peak is 100, unscaled, and 100 is its raw maximum.
        rule.scale = !th2_layout;
        TPeakList next = peaks;
        if (auto e = finish_peak_list(read, rule, next)) return refuse(*e);
        peaks = std::move(next);
        if (!th2_layout) norm_int_max = read.raw_max;
        return true;
    } catch (const IoError& e) {
        return refuse(e.what());
    }
}

bool read_winfit_peaks() { return read_winfit_peaks(peaks.peak_file_name); }

bool read_winfit_peaks(const std::filesystem::path& path) {
    try {
        const auto lines = read_peak_text_lines(path);
        const std::string_view header = lines.empty() ? std::string_view() : std::string_view(lines.front());
        if (header.find("Sample") == std::string_view::npos || header.find("Position") == std::string_view::npos)
            return refuse("It seems not a WINFIT file!");
        // Blank lines (a final empty line, say) hold no peak.
        std::vector<std::string> data;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            std::string t = trim_blanks(lines[i]);
            if (t.empty()) continue;
            if (static_cast<int>(data.size()) == kMaxWinfitLines)
                return refuse("A WINFIT file holds at most " + std::to_string(kMaxWinfitLines) + " peaks.");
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
            if (error != 0 || count == 0) return refuse("decode error");
            // A line short of its fifth number has no intensity: 0.
            if (auto e = read.add(values[1], count >= 5 ? values[5] : 0.0)) return refuse(*e);
        }
        FinishRule rule;
        rule.cap_from = 90;
        rule.cap_to = 89;
        TPeakList next = peaks;
        if (auto e = finish_peak_list(read, rule, next)) return refuse(*e);
        next.peak_title = title;  // the last line's sample name stays
        peaks = std::move(next);
        norm_int_max = read.raw_max;
        return true;
    } catch (const IoError& e) {
        return refuse(e.what());
    }
}

void write_column_peaks() {
    const int n = peaks.peak_count;
    if (n < 0 || n > kMaxPeaks) throw RangeError("Range check error: peak count " + std::to_string(n));
    TextFileWriter out{std::filesystem::path(peaks.peak_file_name)};
    for (int i = 1; i <= n; ++i) out.line(format_fixed(peaks.peak_angle[i], 8, 3));
    out.close();
}

}  // namespace torvan
