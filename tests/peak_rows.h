// The peak list as rows of angle, intensity and type, to set it and compare it in tests.
#pragma once
#include <cstdint>
#include <vector>

#include "working_data.h"

namespace torvan::test {

struct Peak {
    double angle;
    double intensity;
    int32_t type;
    bool operator==(const Peak&) const = default;
};

inline void set_peak_rows(const std::vector<Peak>& list) {
    peaks.peak_count = static_cast<int32_t>(list.size());
    for (std::size_t k = 0; k < list.size(); ++k) {
        const long i = static_cast<long>(k) + 1;
        peaks.peak_angle[i] = list[k].angle;
        peaks.peak_intensity[i] = list[k].intensity;
        peak_type[i] = list[k].type;
    }
}

inline std::vector<Peak> current_peaks() {
    std::vector<Peak> out;
    for (long i = 1; i <= peaks.peak_count; ++i) out.push_back({peaks.peak_angle[i], peaks.peak_intensity[i], peak_type[i]});
    return out;
}

}  // namespace torvan::test
