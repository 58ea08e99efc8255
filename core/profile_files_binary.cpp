// Bruker ".raw" (variants "RAW2", "RAW", "RAW1") and Philips ".rd" profiles, and the
// "RAW2" writer.
#include <algorithm>
#include <cmath>
#include <string>

#include "file_output.h"
#include "number_text.h"
#include "profile_files.h"
#include "profile_points.h"
#include "text_scan.h"
#include "working_data.h"

namespace torvan {
namespace {

// Instrument software pads its text fields with NUL bytes; they are no part of the title.
std::string without_nuls(std::string s) {
    // Every NUL byte is dropped, embedded ones included, not only the padding at the end.
    s.erase(std::remove(s.begin(), s.end(), '\0'), s.end());
    return s;
}

// Refuses `count` points of `point_bytes` each from `offset` unless the file holds them all.
Bytes point_bytes(const ByteView& f, std::size_t offset, long count, std::size_t size) {
    check_point_capacity(count);
    // The whole block is checked before any point is read, so a short file is refused with the
    // announced count in the message and no list is partly filled.
    if (!f.has(offset, static_cast<std::size_t>(count) * size))
        refuse("The file ends before its last point (" + std::to_string(count) + " points announced).");
    return f.span(offset, static_cast<std::size_t>(count) * size);
}

// Reads `count` float32 intensities from `offset` and their angles straight into the lists.
void read_float_points(const ByteView& f, std::size_t offset, long count, long double start, long double step,
                       ProfileData& p) {
    const uint8_t* src = point_bytes(f, offset, count, 4).data();
    // data()[i] holds point i + 1: the same entry that p.angle[i + 1] reads back, which is why
    // point_angle is given i + 1.
    float* angle = p.angle.data();
    float* intensity = p.intensity.data();
    for (long i = 0; i < count; ++i) {
        angle[i] = point_angle(start, step, i + 1);
        intensity[i] = load_le<float>(src + 4 * i);
    }
    // The count is set only after every point is in the lists.
    p.count = static_cast<int32_t>(count);
}

// "RAW2" and "RAW" take the range from the smallest and largest point angle.
void set_range_from_points(ProfileData& p) {
    // Starting from 180 and 0, the range can never go beyond 0..180 on the side a point does not
    // reach. A profile of 10..80 degrees gives 10 and 80; one with no point keeps 180 and 0.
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
    ProfileData p;
    // The title is the 32 bytes from 8; the suffix shows the variant that was read.
    p.title = without_nuls(f.text(8, 32)) + " (RAW2)";
    Radiation& r = p.radiation;
    p.anode = f.text(188, 2);
    r.lambda1 = check_finite(f.f32(190));
    r.lambda2 = check_finite(f.f32(194));
    r.ratio = check_finite(f.f32(198));
    r.lambda = mean_wavelength(r.lambda1, r.lambda2, r.ratio);
    const int h = f.i16(256);
    // A negative count is read as 0, so the file gives an empty profile instead of a refusal.
    const long n = std::max<long>(f.i16(258), 0);  // a negative count reads no point
    const double step = check_finite(f.f32(268));
    const double start = check_finite(f.f32(272));
    // Intensities start at 316 plus whatever h exceeds 60: h = 60 (as write_bruker_profile writes
    // it) gives 316, and h = 72 gives 328.
    const std::size_t data = 316 + static_cast<std::size_t>(h > 60 ? h - 60 : 0);
    read_float_points(f, data, n, start, step, p);
    set_range_from_points(p);
    normalise(p, Extremes{});
    return p;
}

ProfileData read_raw(const ByteView& f) {
    ProfileData p;
    Radiation& r = p.radiation;
    // This variant carries no anode; "?" marks it as unknown, so a later peak search classifies no
    // contamination lines.
    p.anode = "?";
    const long n = std::max<long>(f.i32(4), 0);
    const double step = check_finite(f.f32(12));
    const double start = check_finite(f.f32(24));
    p.title = without_nuls(f.text(40, 32)) + " (RAW)";
    r.lambda1 = check_finite(f.f32(72));
    r.lambda2 = check_finite(f.f32(76));
    // The ratio is fixed at 0.5 here and the mean is taken in long double: lambda1 1.5406 and
    // lambda2 1.5444 give (1.5406 + 0.7722) x 2/3 = 1.54187.
    r.lambda = static_cast<double>((static_cast<long double>(r.lambda1) + 0.5L * r.lambda2) * (2.0L / 3.0L));
    read_float_points(f, 156, n, start, step, p);
    set_range_from_points(p);
    normalise(p, Extremes{});
    return p;
}

// Only the first range is read, with the point count of its own header: what follows it
// is the next range's header, not intensities.
ProfileData read_raw1(const ByteView& f) {
    ProfileData p;
    // The sample name starts at 326 in real files.
    p.title = without_nuls(f.text(326, 32)) + " (RAW1)";
    Radiation& r = p.radiation;
    p.anode = f.text(608, 2);
    r.lambda = check_finite(f.f64(616));
    r.lambda1 = check_finite(f.f64(624));
    r.lambda2 = check_finite(f.f64(632));
    // This count is not clamped like the others: zero or negative is refused a few lines below.
    const long n = f.i32(716);
    const double start = check_finite(f.f64(728));
    const double step = check_finite(f.f64(888));
    const int x = f.i32(968);
    if (n <= 0) refuse("The file holds no point.");
    // A negative x is read as 0, so intensities never start before 1016.
    const std::size_t data = 1016 + static_cast<std::size_t>(x > 0 ? x : 0);
    read_float_points(f, data, n, start, step, p);
    // The range is taken from the first and last points, not from their extremes. The count is at
    // least 1 here, so both entries exist.
    p.angle_min = p.angle[1];
    p.angle_max = p.angle[p.count];
    normalise(p, Extremes{-10000, 1000000});
    return p;
}

ProfileData read_raw_file(Bytes bytes) {
    const ByteView f(bytes);
    // At most the first 4 bytes, trailing blanks trimmed: a file starting "RAW " matches "RAW",
    // and one shorter than 4 bytes is still compared.
    const std::string_view magic = trim_trailing_blanks(as_text(f.span(0, std::min<std::size_t>(4, f.size()))));
    if (magic == "RAW2") return read_raw2(f);
    if (magic == "RAW") return read_raw(f);
    if (magic == "RAW1") return read_raw1(f);
    refuse("Unknown file type");
}

ProfileData read_rd_file(Bytes bytes) {
    const ByteView f(bytes);
    // The size is checked before the two bytes at 2 are read. "V5" at the start selects the longer
    // header, where points begin at 810 instead of 250.
    if (f.size() < 4 || f.text(2, 2) != "RD") refuse("It seems not to be a .RD Philips file");
    const bool long_header = f.text(0, 2) == "V5";
    ProfileData p;
    Radiation& r = p.radiation;
    p.anode = philips_anode(f.u8(85));
    r.lambda1 = check_finite(f.f64(94));
    r.lambda2 = check_finite(f.f64(102));
    r.ratio = check_finite(f.f64(110));
    p.title = std::string(trim_blanks(f.text(146, 20)));
    const double step = check_finite(f.f64(214));
    const double start = check_finite(f.f64(222));
    const double end = check_finite(f.f64(230));
    if (step == 0) refuse("The step of the file is 0: its points cannot be counted.");
    // With start 10, end 80 and step 0.02, this gives 3500 intervals, so 3501 points.
    const double intervals = round_half_even((end - start) / step);
    if (!std::isfinite(intervals)) refuse("The file holds a value that is not a number.");
    // Clamp before converting: a far-off end must not overflow the integer.
    check_point_capacity(static_cast<long long>(std::clamp(intervals + 1, -1.0, 1e9)));
    // With start 80, end 10 and step 0.02, intervals is -3500 and n is 0.
    const long n = intervals + 1 > 0 ? static_cast<long>(intervals) + 1 : 0;  // end before start: no point
    const uint8_t* src = point_bytes(f, long_header ? 810 : 250, n, 2).data();
    float* angle = p.angle.data();
    float* intensity = p.intensity.data();
    for (long i = 0; i < n; ++i) {
        angle[i] = point_angle(start, step, i + 1);
        // Each stored 16-bit value is scaled by 0.1 and squared: 100 becomes 10, then 100.
        const double w = 0.1 * load_le<int16_t>(src + 2 * i);
        intensity[i] = static_cast<float>(w * w);
    }
    p.count = static_cast<int32_t>(n);
    r.lambda = mean_wavelength(r.lambda1, r.lambda2, r.ratio);
    // Unlike the Bruker readers, the range is the header's start and end, not the points' angles.
    p.angle_min = start;
    p.angle_max = end;
    normalise(p, Extremes{});
    return p;
}

void put_field(std::vector<uint8_t>& out, std::string_view text, int n) {
    TextField128 field;
    // The text is padded to n bytes by pad_field; only those n bytes are appended.
    pad_field(text, field, n);
    out.insert(out.end(), field.begin(), field.begin() + n);
}

}  // namespace

ReadResult<ProfileData> read_bruker_profile(Bytes file) { return reader_answer([&] { return read_raw_file(file); }); }
ReadResult<ProfileData> read_philips_profile(Bytes file) { return reader_answer([&] { return read_rd_file(file); }); }

void write_bruker_profile(const std::filesystem::path& path) {
    const int n = profile.profile_count;
    // An empty profile is refused, so point 1 below always exists.
    if (n < 1 || n > kMaxProfilePoints) throw RangeError("No pattern!");
    std::vector<uint8_t> out;
    // The header comes to exactly 316 bytes, and h = 60 is written below, so read_raw2 finds the
    // intensities right after it.
    out.reserve(316 + static_cast<std::size_t>(n) * 4);
    put_field(out, "RAW2", 4);
    put_i16(out, 1);
    // The two blanks sit at bytes 6 and 7, so the title starts at byte 8, where read_raw2 reads
    // its 32 bytes.
    put_field(out, "  " + crystal.work_title, 34);
    put_field(out, "from TORVAN", 128);
    put_field(out, date_of_writing(), 20);
    // The anode field at 188 is written blank.
    put_field(out, "", 2);
    put_f32(out, static_cast<float>(profile.profile_lambda1));
    put_f32(out, static_cast<float>(profile.profile_lambda2));
    put_f32(out, static_cast<float>(profile.profile_ratio));
    put_i16(out, 0);
    put_i16(out, 0);
    put_f32(out, 1.39f);
    put_f32(out, 1000.0f);
    out.insert(out.end(), 8, 0);
    put_field(out, "", 34);
    put_i16(out, 60);
    put_i16(out, static_cast<int16_t>(n));
    put_i16(out, 10);
    put_i16(out, 0);
    put_f32(out, 1.0f);
    // A single point has no step; 0 keeps the file readable.
    put_f32(out, static_cast<float>(written_step()));
    // Only the first angle and the step are written; a reader rebuilds every angle from these two.
    put_f32(out, profile.profile_angle[1]);
    put_f32(out, static_cast<float>(0.5 * work_values.angle_min));
    for (int i = 0; i < 4; ++i) put_f32(out, 0.0f);
    for (int i = 0; i < 5; ++i) put_i16(out, 0);
    put_f32(out, 0.0f);
    put_f32(out, 0.0f);
    put_i16(out, 0);
    // The intensities, 100 times the normalised ones; read_raw2 normalises them again when it
    // reads them.
    for (int i = 1; i <= n; ++i) put_f32(out, static_cast<float>(100.0 * profile.profile_intensity[i]));
    write_bytes(path, out);
}

}  // namespace torvan
