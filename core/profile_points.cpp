#include "profile_points.h"

#include <cmath>
#include <ctime>

#include "working_data.h"

namespace torvan {

float point_angle(long double start, long double step, long i) {
    return static_cast<float>(start + static_cast<long double>(i - 1) * step);
}

void check_point_capacity(long long count) {
    if (count > kMaxProfilePoints)
        throw ProfileRefused("The file holds " + std::to_string(count) +
                             " points; a profile holds at most " + std::to_string(kMaxProfilePoints) + ".");
}

double check_finite(double v) {
    if (!std::isfinite(v)) throw ProfileRefused("The file holds a value that is not a number.");
    return v;
}

double mean_wavelength(double lambda1, double lambda2, double ratio) {
    if (ratio + 1 == 0) throw ProfileRefused("The intensity ratio K-alpha2/K-alpha1 of the file is -1.");
    return check_finite((lambda1 + ratio * lambda2) / (ratio + 1));
}

std::string date_of_writing() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    const std::size_t len = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return std::string(buf, len);
}

void commit_profile(ParsedProfile& p) {
    // A file without points would replace the user's profile with nothing.
    if (p.intensity.empty()) throw ProfileRefused("The file holds no point.");
    check_point_capacity(static_cast<long long>(p.intensity.size()));
    float hi = p.extreme_max_start;
    float lo = p.extreme_min_start;
    for (std::size_t i = 0; i < p.intensity.size(); ++i) {
        const float v = p.intensity[i];
        if (!std::isfinite(v) || !std::isfinite(p.angle[i]))
            throw ProfileRefused("The file holds a value that is not a number.");
        if (v > hi) hi = v;
        if (v < lo) lo = v;
    }
    if (hi == lo)
        throw ProfileRefused("All intensities of the profile are equal: it cannot be normalised.");
    const double factor = 100.0 / (static_cast<double>(hi) - static_cast<double>(lo));
    for (float& v : p.intensity) v = static_cast<float>((static_cast<double>(v) - lo) * factor);
    check_finite(p.lambda);
    check_finite(p.lambda1);
    check_finite(p.lambda2);
    check_finite(p.ratio);
    check_finite(p.angle_min);
    check_finite(p.angle_max);

    const int n = static_cast<int>(p.intensity.size());
    for (int i = 1; i <= n; ++i) {
        profile.profile_angle[i] = p.angle[static_cast<std::size_t>(i - 1)];
        profile.profile_intensity[i] = p.intensity[static_cast<std::size_t>(i - 1)];
    }
    profile.profile_count = n;
    profile.profile_title = p.title;
    profile.profile_lambda = p.lambda;
    profile.profile_lambda1 = p.lambda1;
    profile.profile_lambda2 = p.lambda2;
    profile.profile_ratio = p.ratio;
    profile.profile_anode = p.anode;
    profile.profile_angle_min = p.angle_min;
    profile.profile_angle_max = p.angle_max;
    profile.profile_int_max = hi;
    profile.profile_int_min = lo;
    norm_int_max = hi;
    norm_int_min = lo;
}

}  // namespace torvan
