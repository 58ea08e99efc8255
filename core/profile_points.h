// What every profile reader and writer shares: the angle of a point, the checks of a
// file's values, the running intensity extremes and the normalisation to 0..100 that ends
// a read, and the step the writers store.
#pragma once
#include <string>

#include "file_input.h"
#include "profile_files.h"

namespace torvan {

// Angle of point i (from 1): start + (i - 1) x step at extended precision, as a 32-bit float.
inline float point_angle(long double start, long double step, long i) {
    return static_cast<float>(start + static_cast<long double>(i - 1) * step);
}

// Refuses a file of more points than a profile holds.
void check_point_capacity(long long count);
// The bytes of `count` points of `size` bytes each from `offset` of a binary file; refuses
// more points than a profile holds and a file that ends before the last of them.
Bytes point_bytes(const ByteView& f, std::size_t offset, long count, std::size_t size);
// Refuses a value that is NaN or infinite.
double check_finite(double v);
// mean_kalpha of a file's wavelengths; refuses a mean that is not finite.
double mean_wavelength(double lambda1, double lambda2, double ratio);

// Appends point count + 1 of a text format: its raw intensity and its angle.
void add_point(ProfileData& p, long double start, long double step, double intensity);

// Start values of the running intensity extremes, which take part in the normalisation.
struct Extremes {
    float max_start = 0;
    float min_start = 1000000;
};

// Ends a read: normalises the raw intensities of points 1..count to 0..100 against the
// running extremes and keeps those in int_max and int_min. Refuses an empty or all-equal
// profile and a value that is not finite.
void normalise(ProfileData& p, Extremes start);

// The step the writers store: (last angle - first) / (count - 1) of the working profile;
// 0 for a single point.
double written_step();

// Local date and time for the date field of the writers ("2026-12-16 11:30:00"); no
// reader uses it.
std::string date_of_writing();

}  // namespace torvan
