/*
 * Shared steps for reading and writing profile files. Readers check the point count and slice the
 * point bytes with check_point_capacity and point_bytes, reject non-finite values, and append text
 * points by 1-based index through add_point. normalise then ends a read by scaling the intensities
 * to 0..100. commit_profile_file swaps the read arrays into the working profile and copies its
 * wavelengths, range and extremes. written_step and date_of_writing give values the writers store.
 */
#include "profile_points.h"

#include <cmath>
#include <ctime>
#include <utility>

#include "user_hooks.h"

namespace torvan {

void check_point_capacity(long long count) {
    if (count > kMaxProfilePoints)
        refuse("The file holds " + std::to_string(count) + " points; a profile holds at most " +
               std::to_string(kMaxProfilePoints) + ".");
}

Bytes point_bytes(const ByteView& f, std::size_t offset, long count, std::size_t size) {
    check_point_capacity(count);
    // The capacity check runs first, so the byte count is a product of a bounded count.
    if (!f.has(offset, static_cast<std::size_t>(count) * size))
        refuse("The file ends before its last point (" + std::to_string(count) + " points announced).");
    return f.span(offset, static_cast<std::size_t>(count) * size);
}

double check_finite(double v) {
    if (!std::isfinite(v)) refuse("The file holds a value that is not a number.");
    return v;
}

double mean_wavelength(double lambda1, double lambda2, double ratio) {
    return check_finite(mean_kalpha(lambda1, lambda2, ratio));
}

void add_point(ProfileData& p, long double start, long double step, double intensity) {
    // The check counts the point about to be added, so a full profile is refused before anything
    // is written past it.
    check_point_capacity(static_cast<long long>(p.count) + 1);
    // Pre-incrementing makes the first point index 1, matching point_angle's numbering: start 10,
    // step 0.02 gives point 3 at 10.04.
    const long i = ++p.count;
    p.intensity[i] = static_cast<float>(check_finite(intensity));
    p.angle[i] = point_angle(start, step, i);
}

void normalise(ProfileData& p, Extremes start) {
    // A file without points would replace the user's profile with nothing.
    if (p.count <= 0) refuse("The file holds no point.");
    check_point_capacity(p.count);
    const std::size_t n = static_cast<std::size_t>(p.count);
    float* y = p.intensity.data();
    const float* a = p.angle.data();
    // The caller's start values take part in the extremes. With the defaults (0 and 1000000) and
    // raw intensities 20 and 70, hi is 70 and lo is 20.
    float hi = start.max_start;
    float lo = start.min_start;
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(y[i]) || !std::isfinite(a[i])) refuse("The file holds a value that is not a number.");
        if (y[i] > hi) hi = y[i];
        if (y[i] < lo) lo = y[i];
    }
    // Equal extremes would make the factor a division by zero.
    if (hi == lo) refuse("All intensities of the profile are equal: it cannot be normalised.");
    // Computed in double: for hi 70 and lo 20 the factor is 2, so 20 maps to 0 and 70 to 100.
    const double factor = 100.0 / (static_cast<double>(hi) - static_cast<double>(lo));
    for (std::size_t i = 0; i < n; ++i) y[i] = static_cast<float>((static_cast<double>(y[i]) - lo) * factor);
    for (double v : {p.radiation.lambda, p.radiation.lambda1, p.radiation.lambda2, p.radiation.ratio, p.angle_min,
                     p.angle_max})
        check_finite(v);
    // Every window takes the profile's range as ascending; a scan run downwards (a negative
    // step) has its range given from its start.
    if (p.angle_min > p.angle_max) std::swap(p.angle_min, p.angle_max);
    // The raw extremes from before scaling are kept.
    p.int_max = hi;
    p.int_min = lo;
}

bool commit_profile_file(ReadResult<ProfileData> read) {
    // A failed read shows its refusal and leaves the working profile untouched.
    if (!read) {
        show_error(read.refusal());
        return false;
    }
    ProfileData& p = read.value();
    if (p.count < 0 || p.count > kMaxProfilePoints)
        throw RangeError("Range check error: " + std::to_string(p.count) + " profile points");
    // Swapping moves the read arrays in without copying; the old arrays go away with the read.
    profile.profile_angle.swap(p.angle);
    profile.profile_intensity.swap(p.intensity);
    profile.profile_count = p.count;
    profile.profile_title = p.title;
    profile.profile_anode = p.anode;
    profile.profile_lambda = p.radiation.lambda;
    profile.profile_lambda1 = p.radiation.lambda1;
    profile.profile_lambda2 = p.radiation.lambda2;
    profile.profile_ratio = p.radiation.ratio;
    // The anode row's wavelengths and a ratio of 0.5 replace the file's only while no peaks and no
    // calculated reflections exist.
    if (p.anode_row && peaks.peak_count == 0 && calc_refl.calc_count == 0) {
        profile.profile_lambda1 = p.anode_row->kalpha1;
        profile.profile_lambda2 = p.anode_row->kalpha2;
        profile.profile_ratio = 0.5;
    }
    profile.profile_angle_min = p.angle_min;
    profile.profile_angle_max = p.angle_max;
    profile.profile_int_max = p.int_max;
    profile.profile_int_min = p.int_min;
    return true;
}

double written_step() {
    const int n = profile.profile_count;
    if (n <= 1) return 0.0;
    // Uses points 1 and n: 1001 points from 10 to 30 give 20 / 1000 = 0.02.
    return (static_cast<double>(profile.profile_angle[n]) - profile.profile_angle[1]) / (n - 1);
}

std::string date_of_writing() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    // The 19-character result fits the buffer; len is what strftime wrote.
    const std::size_t len = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return std::string(buf, len);
}

}  // namespace torvan
