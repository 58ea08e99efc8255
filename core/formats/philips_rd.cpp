// Philips ".rd" profiles (version "V5" and older): read only.
#include <algorithm>
#include <cmath>
#include <string>

#include "byte_layout.h"
#include "number_text.h"
#include "profile_files.h"
#include "profile_points.h"
#include "text_scan.h"
#include "working_data.h"

namespace torvan {
namespace {

namespace rd {
// Both the version and the magic text sit in the first four bytes, which is why the size check
// below asks for at least 4.
constexpr TextField version{0, 2};  // "V5" has the longer header
constexpr TextField magic{2, 2};    // "RD"
constexpr Field<uint8_t> anode_code{85};
constexpr Field<double> kalpha1{94};
constexpr Field<double> kalpha2{102};
constexpr Field<double> ratio{110};
constexpr TextField sample{146, 20};
constexpr Field<double> step{214};
constexpr Field<double> start{222};  // 2-theta of the first point
constexpr Field<double> end{230};
// Each point is two little-endian bytes, read in the loop below.
constexpr std::size_t first_point = 250;     // int16 counts, the square root of the intensity x 10
constexpr std::size_t first_point_v5 = 810;
}  // namespace rd

ProfileData read_rd_file(Bytes bytes) {
    using namespace rd;
    const ByteView f(bytes);
    if (f.size() < 4 || get(f, magic) != "RD") refuse("It seems not to be a .RD Philips file");
    // Only a "V5" header moves the first point from byte 250 to byte 810.
    const bool long_header = get(f, version) == "V5";
    ProfileData p;
    Radiation& r = p.radiation;
    p.anode = philips_anode(get(f, anode_code));
    r.lambda1 = check_finite(get(f, kalpha1));
    r.lambda2 = check_finite(get(f, kalpha2));
    r.ratio = check_finite(get(f, rd::ratio));
    p.title = std::string(trim_blanks(get(f, sample)));
    const double step_size = check_finite(get(f, step));
    const double first = check_finite(get(f, start));
    const double last = check_finite(get(f, end));
    // A zero step would divide by zero in the interval count.
    if (step_size == 0) refuse("The step of the file is 0: its points cannot be counted.");
    // The count is rounded half to even: start 10, end 20 and step 0.02 give 500 intervals and so
    // 501 points, while an exact 10.5 rounds to 10.
    const double intervals = round_half_even((last - first) / step_size);
    if (!std::isfinite(intervals)) refuse("The file holds a value that is not a number.");
    // Clamp before converting: a far-off end must not overflow the integer.
    check_point_capacity(static_cast<long long>(std::clamp(intervals + 1, -1.0, 1e9)));
    // When intervals + 1 is 0 or less, n is 0 and the loop reads nothing.
    const long n = intervals + 1 > 0 ? static_cast<long>(intervals) + 1 : 0;  // end before start: no point
    const uint8_t* src = point_bytes(f, long_header ? first_point_v5 : first_point, n, 2).data();
    float* angle = p.angle.data();
    float* intensity = p.intensity.data();
    for (long i = 0; i < n; ++i) {
        // The point index passed to point_angle is 1-based, so point 1 lies at the start angle.
        angle[i] = point_angle(first, step_size, i + 1);
        // Stored counts are ten times the square root: a raw 300 gives w = 30 and an intensity of
        // 900.
        const double w = 0.1 * load_le<int16_t>(src + 2 * i);
        intensity[i] = static_cast<float>(w * w);
    }
    p.count = static_cast<int32_t>(n);
    // The mean wavelength is computed only once all three radiation values have been checked.
    r.lambda = mean_wavelength(r.lambda1, r.lambda2, r.ratio);
    // The range comes from the header's start and end, not from the last computed angle.
    p.angle_min = first;
    p.angle_max = last;
    normalise(p, Extremes{});
    return p;
}

}  // namespace

ReadResult<ProfileData> read_philips_profile(Bytes file) { return reader_answer([&] { return read_rd_file(file); }); }

}  // namespace torvan
