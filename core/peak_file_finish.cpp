#include "peak_file_finish.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "angle_range.h"
#include "text_scan.h"
#include "user_hooks.h"

namespace torvan {

void GatheredPeaks::add(double two_theta, double value) {
    if (count() >= kMaxPeaks) refuse(peak_msg::kTooManyPeaks);
    if (!std::isfinite(two_theta) || !std::isfinite(value)) refuse(peak_msg::kNotANumber);
    // The running maximum is a 32-bit float: a larger intensity cannot be scaled.
    if (std::fabs(value) > std::numeric_limits<float>::max()) refuse(peak_msg::kOutOfRange);
    angle.push_back(two_theta);
    intensity.push_back(value);
    if (value > raw_max) raw_max = static_cast<float>(value);
}

PeakFileData finish_peak_list(GatheredPeaks read, const FinishRule& rule) {
    if (read.count() == 0) refuse(peak_msg::kNoPeak);
    // 100 / raw maximum: without a positive intensity there is nothing to scale by.
    if (rule.scale) {
        if (!(read.raw_max > 0)) refuse(peak_msg::kNoPositiveIntensity);
        const double factor = 100.0 / static_cast<double>(read.raw_max);
        for (double& v : read.intensity) {
            v *= factor;
            if (!std::isfinite(v)) refuse(peak_msg::kOutOfRange);
        }
    }
    PeakFileData list;
    list.int_max = read.raw_max;
    list.int_scale = rule.scale ? static_cast<double>(read.raw_max) * 0.01 : 1.0;
    // First and last peak as stored, not the extremes; taken in their order, so that a file
    // whose last peak lies below its first gives no reversed range.
    list.angle_min = std::min(read.angle.front(), read.angle.back()) - 2.0;
    list.angle_max = std::max(read.angle.front(), read.angle.back()) + 2.0;
    if (list.angle_max >= rule.cap_from) list.angle_max = rule.cap_to;
    // Peaks past the cap only: the range shrinks to the cap rather than turning over.
    if (list.angle_min > list.angle_max) list.angle_min = list.angle_max;
    list.angle = std::move(read.angle);
    list.intensity = std::move(read.intensity);
    return list;
}

void check_record_count(const ByteView& f, int64_t n, std::size_t first_record, std::size_t record_size) {
    // A header count: never negative, never above the list, never beyond the bytes there are.
    if (n < 0) refuse("The file announces an invalid number of peaks (" + std::to_string(n) + ").");
    if (n > kMaxPeaks)
        refuse("The file announces " + std::to_string(n) + " peaks; at most " + std::to_string(kMaxPeaks) +
               " can be read.");
    if (!f.has(first_record, 0)) refuse(peak_msg::kShortHeader);
    if (!f.has(first_record, static_cast<std::size_t>(n) * record_size)) refuse(peak_msg::kShortRecords);
}

Radiation finite_radiation(const Radiation& r) {
    for (double v : {r.lambda, r.lambda1, r.lambda2, r.ratio})
        if (!std::isfinite(v)) refuse(peak_msg::kNotANumber);
    return r;
}

PeakFileData with_header(GatheredPeaks read, const std::string& title, std::string anode, const Radiation& r) {
    PeakFileData list = finish_peak_list(std::move(read), FinishRule{});
    list.title = std::string(trim_blanks(title));
    list.anode = std::move(anode);
    list.radiation = r;
    return list;
}

bool commit_peak_file(ReadResult<PeakFileData> read) {
    if (!read) {
        show_error(read.refusal());
        return false;
    }
    const PeakFileData& f = read.value();
    const int n = static_cast<int>(f.angle.size());
    if (n > kMaxPeaks || f.intensity.size() != f.angle.size())
        throw RangeError("Range check error: " + std::to_string(n) + " peaks");
    for (int i = 1; i <= n; ++i) {
        peaks.peak_angle[i] = f.angle[static_cast<std::size_t>(i - 1)];
        peaks.peak_intensity[i] = f.intensity[static_cast<std::size_t>(i - 1)];
    }
    peaks.peak_count = n;
    peaks.peak_angle_min = f.angle_min;
    peaks.peak_angle_max = f.angle_max;
    peaks.peak_int_max = f.int_max;
    peaks.peak_int_scale = f.int_scale;
    peaks.peak_title = f.title;
    if (f.anode) peaks.peak_anode = *f.anode;
    if (f.radiation) {
        peaks.peak_lambda = f.radiation->lambda;
        peaks.peak_lambda1 = f.radiation->lambda1;
        peaks.peak_lambda2 = f.radiation->lambda2;
        peaks.peak_ratio = f.radiation->ratio;
    }
    if (f.work_title) crystal.work_title = *f.work_title;
    mark_peaks_as_file();
    return true;
}

}  // namespace torvan
