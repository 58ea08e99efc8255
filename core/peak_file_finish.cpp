#include "peak_file_finish.h"

#include <cmath>

#include "file_input.h"

namespace torvan {

std::optional<std::string> GatheredPeaks::add(double two_theta, double value) {
    if (count() >= kMaxPeaks) return std::string(peak_msg::kTooManyPeaks);
    if (!std::isfinite(two_theta) || !std::isfinite(value)) return std::string(peak_msg::kNotANumber);
    // The running maximum is a 32-bit float: a larger intensity cannot be scaled.
    if (std::fabs(value) > std::numeric_limits<float>::max()) return std::string(peak_msg::kOutOfRange);
    angle.push_back(two_theta);
    intensity.push_back(value);
    if (value > raw_max) raw_max = static_cast<float>(value);
    return std::nullopt;
}

std::optional<std::string> finish_peak_list(const GatheredPeaks& read, const FinishRule& rule,
                                            TPeakList& list) {
    const int n = read.count();
    if (n == 0) return std::string(peak_msg::kNoPeak);
    if (n > kMaxPeaks) return std::string(peak_msg::kTooManyPeaks);
    // 100 / raw maximum: without a positive intensity there is nothing to scale by.
    double factor = 1.0;
    if (rule.scale) {
        if (!(read.raw_max > 0)) return std::string(peak_msg::kNoPositiveIntensity);
        factor = 100.0 / static_cast<double>(read.raw_max);
    }
    for (int i = 1; i <= n; ++i) {
        const double scaled = read.intensity[static_cast<std::size_t>(i - 1)] * factor;
        if (!std::isfinite(scaled)) return std::string(peak_msg::kOutOfRange);
        list.peak_angle[i] = read.angle[static_cast<std::size_t>(i - 1)];
        list.peak_intensity[i] = scaled;
    }
    list.peak_count = n;
    if (rule.keep_raw_max) list.peak_int_max = read.raw_max;
    list.peak_int_scale = rule.scale ? static_cast<double>(read.raw_max) * 0.01 : 1.0;
    // First and last peak as stored, not the extremes.
    list.peak_angle_min = list.peak_angle[1] - 2.0;
    list.peak_angle_max = list.peak_angle[n] + 2.0;
    if (list.peak_angle_max >= rule.cap_from) list.peak_angle_max = rule.cap_to;
    return std::nullopt;
}

std::vector<std::string> read_peak_text_lines(const std::filesystem::path& path) {
    const ByteFile file = ByteFile::load(path);
    std::string_view text(reinterpret_cast<const char*>(file.bytes().data()), file.size());
    // Ctrl-Z ends a text file.
    if (const auto eof = text.find('\x1A'); eof != std::string_view::npos) text = text.substr(0, eof);
    return split_lines(text);
}

std::string trim_blanks(std::string_view s) {
    auto is_blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace torvan
