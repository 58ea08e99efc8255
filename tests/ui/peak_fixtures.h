// Peak files for window tests, written by the program's own writer.
#pragma once
#include <filesystem>
#include <initializer_list>

#include "harness.h"
#include "peak_files.h"

namespace torvan::uitest {

// A Bruker .dif in the test's directory of peaks at `angles` (intensities 100, 50, 25, ...)
// at wavelength `lambda`; the working data are left as they were.
inline std::filesystem::path bruker_peak_file(const World& w, const char* name, double lambda,
                                              std::initializer_list<double> angles) {
    const TWorkingData saved = working_data;
    work_values.work_lambda = lambda;
    peaks.peak_count = 0;
    double intensity = 100;
    for (double a : angles) {
        ++peaks.peak_count;
        peaks.peak_angle[peaks.peak_count] = a;
        peaks.peak_intensity[peaks.peak_count] = intensity;
        intensity /= 2;
    }
    const std::filesystem::path p = w.dir() / name;
    write_bruker_peaks(p);
    working_data = saved;
    return p;
}

}  // namespace torvan::uitest
