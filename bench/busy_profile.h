// A full profile for the benchmarks: 30000 points by 0.005 degree from 5 degrees, copper
// doublets every `spacing` degrees on a sloping background, with a little deterministic ripple
// so the derivative has noise to pass over.
#pragma once
#include <cmath>
#include <utility>

#include "working_data.h"

namespace torvan::bench {

inline void load_busy_profile(double spacing) {
    auto& p = profile;
    p.profile_count = kMaxProfilePoints;
    p.profile_anode = "Cu";
    p.profile_lambda = 1.5418;
    p.profile_lambda1 = 1.54056;
    p.profile_lambda2 = 1.54439;
    p.profile_ratio = 0.5;
    for (int i = 1; i <= p.profile_count; ++i) {
        const double a = 5.0 + (i - 1) * 0.005;
        double y = 5 + 0.02 * a + 0.3 * std::sin(i * 1.7);
        const double centre = 5.0 + 0.5 * spacing + spacing * std::floor((a - 5) / spacing);
        for (const auto& [pos, h] : {std::pair{centre, 80.0}, std::pair{centre + 0.08, 40.0}})
            y += h * std::exp(-0.5 * std::pow((a - pos) / 0.03, 2));
        p.profile_angle[i] = static_cast<float>(a);
        p.profile_intensity[i] = static_cast<float>(y);
    }
}

}  // namespace torvan::bench
