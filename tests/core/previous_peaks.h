// A peak list that a refused peak file must leave exactly as it is.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"
#include "working_data.h"

namespace torvan::test {

inline void load_previous_peak_list(const char* file_name) {
    peaks.peak_file_name = file_name;
    peaks.peak_title = "old title";
    peaks.peak_count = 2;
    peaks.peak_angle[1] = 11.0;
    peaks.peak_angle[2] = 22.0;
    peaks.peak_intensity[1] = 100.0;
    peaks.peak_intensity[2] = 40.0;
    peaks.peak_anode = "Mo";
    peaks.peak_lambda = 0.7107;
    peaks.peak_lambda1 = 0.7093;
    peaks.peak_lambda2 = 0.71359;
    peaks.peak_ratio = 0.5;
    peaks.peak_angle_min = 9.0;
    peaks.peak_angle_max = 24.0;
    peaks.peak_int_max = 1234.0;
}

// Reads `path` with `read` and expects a refusal with exactly `message` that leaves the
// peak list and the work title as they were.
template <typename Read>
void expect_refused_unchanged(RecordingHooks& hooks, Read read, const std::filesystem::path& path,
                              const std::string& message) {
    const TPeakList before = peaks;
    const std::string title_before = crystal.work_title;
    hooks.errors.clear();
    EXPECT_FALSE(read(path));
    EXPECT_EQ(hooks.errors, std::vector<std::string>{message});
    EXPECT_TRUE(peaks == before);
    EXPECT_EQ(crystal.work_title, title_before);
}

}  // namespace torvan::test
