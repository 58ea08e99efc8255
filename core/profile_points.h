// What every profile reader shares: the points parsed into a local profile, the angle of a
// point, the running intensity extremes and the normalisation to 0..100 that ends a read.
// A reader fills a ParsedProfile and commits it only when the whole file was accepted.
#pragma once
#include <string>
#include <vector>

#include "errors.h"
#include "ui_hooks.h"

namespace torvan {

// A file that a profile reader refuses; the text is shown in the error box.
struct ProfileRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ParsedProfile {
    std::string title;
    std::vector<float> angle;
    std::vector<float> intensity;  // raw until normalised by commit_profile
    double lambda = 0, lambda1 = 0, lambda2 = 0, ratio = 0;
    std::string anode;
    double angle_min = 0, angle_max = 0;
    // Start values of the running extremes; they take part in the normalisation.
    float extreme_max_start = 0;
    float extreme_min_start = 1000000;
};

// Angle of point i (from 1): start + (i - 1) x step at extended precision, as a 32-bit float.
float point_angle(long double start, long double step, long i);

// Throws ProfileRefused when `count` exceeds the capacity of a profile.
void check_point_capacity(long long count);
// Throws ProfileRefused when the value is NaN or infinite.
double check_finite(double v);
// Mean K-alpha (l1 + ratio x l2) / (ratio + 1); a ratio of -1 refuses the file.
double mean_wavelength(double lambda1, double lambda2, double ratio);

// Local date and time for the date field of the writers ("2026-12-16 11:30:00"); no
// reader uses it.
std::string date_of_writing();

// Normalises the intensities to 0..100 against the running extremes and replaces the
// working profile (points, count, radiation, title, range, raw extremes, norm_int_*).
// An empty or all-equal profile is refused (ProfileRefused), nothing changed.
void commit_profile(ParsedProfile& p);

// Runs `parse` and commits its result; a refusal or an input error is shown through
// show_error and leaves the working profile as it was. Returns whether the file was read.
template <typename Parse>
bool read_profile_with(Parse&& parse) {
    try {
        ParsedProfile p = parse();
        commit_profile(p);
        return true;
    } catch (const ProfileRefused& e) {
        show_error(e.what());
    } catch (const IoError& e) {
        show_error(e.what());
    }
    return false;
}

}  // namespace torvan
