// Bruker ".raw" profiles: the reader of the variants "RAW2", "RAW" and "RAW1" (first range
// only) and the "RAW2" writer, over one table of each variant's fields.
#include <algorithm>
#include <string>

#include "byte_layout.h"
#include "file_output.h"
#include "profile_files.h"
#include "profile_points.h"
#include "text_scan.h"
#include "working_data.h"

namespace torvan {
namespace {

// "RAW2": a 256-byte file header, then the range header and the range's float32 points.
namespace raw2 {
constexpr TextField magic{0, 4};
constexpr Field<int16_t> range_count{4};
constexpr TextField blanks_6{6, 2};            // blank as written
constexpr TextField sample{8, 32};
constexpr TextField comment{40, 128};
constexpr TextField date{168, 20};
constexpr TextField anode{188, 2};
constexpr Field<float> kalpha1{190};
constexpr Field<float> kalpha2{194};
constexpr Field<float> ratio{198};
constexpr Field<float> written_206{206};       // 1.39, as instruments write it
constexpr Field<float> sample_runtime{210};    // seconds
constexpr TextField blanks_222{222, 34};       // blank as written
constexpr std::size_t range = 256;             // the first range header
constexpr Field<int16_t> range_header_length{range + 0};  // the points follow the header
constexpr Field<int16_t> point_count{range + 2};
constexpr Field<int16_t> written_260{range + 4};  // 10, as instruments write it
constexpr Field<float> time_per_step{range + 8};
constexpr Field<float> step{range + 12};
constexpr Field<float> start{range + 16};        // 2-theta of the first point
constexpr Field<float> theta_start{range + 20};
constexpr int16_t kRangeHeaderLength = 60;       // the shortest range header; the one written
constexpr std::size_t first_point = range + kRangeHeaderLength;
}  // namespace raw2

// "RAW ": one 156-byte header per range.
namespace raw {
constexpr Field<int32_t> point_count{4};
constexpr Field<float> step{12};
constexpr Field<float> start{24};
constexpr TextField sample{40, 32};
constexpr Field<float> kalpha1{72};
constexpr Field<float> kalpha2{76};
constexpr std::size_t first_point = 156;
}  // namespace raw

// "RAW1": a 712-byte file header, then a 304-byte range header and its supplementary ones.
namespace raw1 {
constexpr TextField sample{326, 32};  // the sample name starts here in real files
constexpr TextField anode{608, 2};
constexpr Field<double> kalpha_mean{616};
constexpr Field<double> kalpha1{624};
constexpr Field<double> kalpha2{632};
constexpr std::size_t range = 712;
constexpr Field<int32_t> point_count{range + 4};
constexpr Field<double> start{range + 16};  // 2-theta
constexpr Field<double> step{range + 176};
constexpr Field<int32_t> supplementary_length{range + 256};
constexpr std::size_t first_point = range + 304;  // before the supplementary headers
}  // namespace raw1

// Instrument software pads its text fields with NUL bytes; they are no part of the title.
std::string without_nuls(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\0'), s.end());
    return s;
}

// Reads `count` float32 intensities from `offset` and their angles straight into the lists.
void read_float_points(const ByteView& f, std::size_t offset, long count, long double start, long double step,
                       ProfileData& p) {
    const uint8_t* src = point_bytes(f, offset, count, 4).data();
    float* angle = p.angle.data();
    float* intensity = p.intensity.data();
    for (long i = 0; i < count; ++i) {
        angle[i] = point_angle(start, step, i + 1);
        intensity[i] = load_le<float>(src + 4 * i);
    }
    p.count = static_cast<int32_t>(count);
}

// "RAW2" and "RAW" take the range from the smallest and largest point angle.
void set_range_from_points(ProfileData& p) {
    double lo = 180, hi = 0;
    for (long i = 1; i <= p.count; ++i) {
        const float a = p.angle[i];
        if (a < lo) lo = a;
        if (a > hi) hi = a;
    }
    p.angle_min = lo;
    p.angle_max = hi;
}

ProfileData read_raw2(const ByteView& f) {
    using namespace raw2;
    ProfileData p;
    p.title = without_nuls(get(f, sample)) + " (RAW2)";
    Radiation& r = p.radiation;
    p.anode = get(f, anode);
    r.lambda1 = check_finite(get(f, kalpha1));
    r.lambda2 = check_finite(get(f, kalpha2));
    r.ratio = check_finite(get(f, raw2::ratio));
    r.lambda = mean_wavelength(r.lambda1, r.lambda2, r.ratio);
    const int h = get(f, range_header_length);
    const long n = std::max<long>(get(f, point_count), 0);  // a negative count reads no point
    const double step_size = check_finite(get(f, step));
    const double first = check_finite(get(f, start));
    const std::size_t data = range + static_cast<std::size_t>(std::max<int>(h, kRangeHeaderLength));
    read_float_points(f, data, n, first, step_size, p);
    set_range_from_points(p);
    normalise(p, Extremes{});
    return p;
}

ProfileData read_raw(const ByteView& f) {
    using namespace raw;
    ProfileData p;
    Radiation& r = p.radiation;
    p.anode = "?";
    const long n = std::max<long>(get(f, point_count), 0);
    const double step_size = check_finite(get(f, step));
    const double first = check_finite(get(f, start));
    p.title = without_nuls(get(f, sample)) + " (RAW)";
    r.lambda1 = check_finite(get(f, kalpha1));
    r.lambda2 = check_finite(get(f, kalpha2));
    r.lambda = static_cast<double>((static_cast<long double>(r.lambda1) + 0.5L * r.lambda2) * (2.0L / 3.0L));
    read_float_points(f, first_point, n, first, step_size, p);
    set_range_from_points(p);
    normalise(p, Extremes{});
    return p;
}

// Only the first range is read, with the point count of its own header: what follows it
// is the next range's header, not intensities.
ProfileData read_raw1(const ByteView& f) {
    using namespace raw1;
    ProfileData p;
    p.title = without_nuls(get(f, sample)) + " (RAW1)";
    Radiation& r = p.radiation;
    p.anode = get(f, anode);
    r.lambda = check_finite(get(f, kalpha_mean));
    r.lambda1 = check_finite(get(f, kalpha1));
    r.lambda2 = check_finite(get(f, kalpha2));
    const long n = get(f, point_count);
    const double first = check_finite(get(f, start));
    const double step_size = check_finite(get(f, step));
    const int x = get(f, supplementary_length);
    if (n <= 0) refuse("The file holds no point.");
    const std::size_t data = first_point + static_cast<std::size_t>(x > 0 ? x : 0);
    read_float_points(f, data, n, first, step_size, p);
    p.angle_min = p.angle[1];
    p.angle_max = p.angle[p.count];
    normalise(p, Extremes{-10000, 1000000});
    return p;
}

ProfileData read_raw_file(Bytes bytes) {
    const ByteView f(bytes);
    const std::string_view magic = trim_trailing_blanks(as_text(f.span(0, std::min<std::size_t>(4, f.size()))));
    if (magic == "RAW2") return read_raw2(f);
    if (magic == "RAW") return read_raw(f);
    if (magic == "RAW1") return read_raw1(f);
    refuse("Unknown file type");
}

}  // namespace

ReadResult<ProfileData> read_bruker_profile(Bytes file) { return reader_answer([&] { return read_raw_file(file); }); }

void write_bruker_profile(const std::filesystem::path& path) {
    using namespace raw2;
    const int n = profile.profile_count;
    if (n < 1 || n > kMaxProfilePoints) throw RangeError("No pattern!");
    LayoutWriter out(first_point + static_cast<std::size_t>(n) * 4, 0);
    out.put(magic, "RAW2");
    out.put(range_count, int16_t{1});
    out.put(blanks_6, "");
    out.put(sample, crystal.work_title);
    out.put(comment, "from TORVAN");
    out.put(date, date_of_writing());
    out.put(anode, "");
    out.put(kalpha1, static_cast<float>(profile.profile_lambda1));
    out.put(kalpha2, static_cast<float>(profile.profile_lambda2));
    out.put(raw2::ratio, static_cast<float>(profile.profile_ratio));
    out.put(written_206, 1.39f);
    out.put(sample_runtime, 1000.0f);
    out.put(blanks_222, "");
    out.put(range_header_length, kRangeHeaderLength);
    out.put(point_count, static_cast<int16_t>(n));
    out.put(written_260, int16_t{10});
    out.put(time_per_step, 1.0f);
    // A single point has no step; 0 keeps the file readable.
    out.put(step, static_cast<float>(written_step()));
    out.put(start, profile.profile_angle[1]);
    out.put(theta_start, static_cast<float>(0.5 * work_values.angle_min));
    for (int i = 1; i <= n; ++i)
        out.put(Field<float>{4 * static_cast<std::size_t>(i - 1)}.at(first_point),
                static_cast<float>(100.0 * profile.profile_intensity[i]));
    write_bytes(path, out.bytes());
}

}  // namespace torvan
