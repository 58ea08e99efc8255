// The scene both plot windows' tests draw: 2-theta 10..73 shown out of 5..90 at 1.54056, and
// a profile every 0.125 degree from 5 to 79.875, point i with intensity i / 20 (each point its
// own value), read at another wavelength (1.5418) so that a read-out tells which it uses.
#pragma once
#include <cmath>

#include "working_data.h"

namespace torvan::uitest {

inline void set_plot_scene() {
    work_values.angle_min = 10;
    work_values.angle_max = 73;
    work_values.full_angle_min = 5;
    work_values.full_angle_max = 90;
    work_values.work_lambda = 1.54056;
    profile.profile_count = 600;
    for (int i = 1; i <= 600; ++i) {
        profile.profile_angle[i] = static_cast<float>(5 + 0.125 * (i - 1));
        profile.profile_intensity[i] = static_cast<float>(i * 0.05);
    }
    profile.profile_file_name = "/data/quartz.raw";
    profile.profile_title = "Quartz, 2 h scan";
    profile.profile_lambda = 1.5418;
}

// The scene's profile with three Gaussian peaks of a copper pattern, at 2-theta 20, 35 and 50,
// on a flat background of 5.
inline void set_three_peak_profile() {
    profile.profile_count = 600;
    for (int i = 1; i <= 600; ++i) {
        const double a = 5 + 0.125 * (i - 1);
        double y = 5;
        for (const double c : {20.0, 35.0, 50.0}) y += 90 * std::exp(-std::pow((a - c) / 0.15, 2));
        profile.profile_angle[i] = static_cast<float>(a);
        profile.profile_intensity[i] = static_cast<float>(y);
    }
}

}  // namespace torvan::uitest
