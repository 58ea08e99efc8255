// Bruker ".raw" (variants "RAW2", "RAW", "RAW1") and Philips ".rd" profiles, and the
// "RAW2" writer.
#include <algorithm>
#include <cmath>
#include <string>

#include "file_input.h"
#include "number_text.h"
#include "profile_files.h"
#include "profile_points.h"
#include "text_scan.h"
#include "working_data.h"

namespace torvan {
namespace {

// Instrument software pads its text fields with NUL bytes; they are no part of the title.
std::string without_nuls(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\0'), s.end());
    return s;
}

// Reads `count` float32 intensities from `offset` and their angles; the file must hold them all.
void read_float_points(const ByteFile& f, std::size_t offset, long count, long double start,
                       long double step, ParsedProfile& p) {
    check_point_capacity(count);
    if (!f.has(offset, static_cast<std::size_t>(count) * 4))
        throw IoError("The file ends before its last point (" + std::to_string(count) + " points announced).");
    p.angle.reserve(static_cast<std::size_t>(count));
    p.intensity.reserve(static_cast<std::size_t>(count));
    for (long i = 1; i <= count; ++i) {
        p.angle.push_back(point_angle(start, step, i));
        p.intensity.push_back(f.f32(offset + static_cast<std::size_t>(i - 1) * 4));
    }
}

// "RAW2" and "RAW" take the range from the smallest and largest point angle.
void set_range_from_points(ParsedProfile& p) {
    double lo = 180, hi = 0;
    for (float a : p.angle) {
        if (a < lo) lo = a;
        if (a > hi) hi = a;
    }
    p.angle_min = lo;
    p.angle_max = hi;
}

ParsedProfile parse_raw2(const ByteFile& f) {
    ParsedProfile p;
    p.title = without_nuls(f.text(8, 32)) + " (RAW2)";
    p.anode = f.text(188, 2);
    p.lambda1 = check_finite(f.f32(190));
    p.lambda2 = check_finite(f.f32(194));
    p.ratio = check_finite(f.f32(198));
    p.lambda = mean_wavelength(p.lambda1, p.lambda2, p.ratio);
    const int h = f.i16(256);
    const long n = std::max<long>(f.i16(258), 0);  // a negative count reads no point
    const double step = check_finite(f.f32(268));
    const double start = check_finite(f.f32(272));
    const std::size_t data = 316 + static_cast<std::size_t>(h > 60 ? h - 60 : 0);
    read_float_points(f, data, n, start, step, p);
    set_range_from_points(p);
    return p;
}

ParsedProfile parse_raw(const ByteFile& f) {
    ParsedProfile p;
    p.anode = "?";
    const long n = std::max<long>(f.i32(4), 0);
    const double step = check_finite(f.f32(12));
    const double start = check_finite(f.f32(24));
    p.title = without_nuls(f.text(40, 32)) + " (RAW)";
    p.lambda1 = check_finite(f.f32(72));
    p.lambda2 = check_finite(f.f32(76));
    p.lambda = static_cast<double>((static_cast<long double>(p.lambda1) + 0.5L * p.lambda2) * (2.0L / 3.0L));
    read_float_points(f, 156, n, start, step, p);
    set_range_from_points(p);
    return p;
}

// Only the first range is read, with the point count of its own header: what follows it
// is the next range's header, not intensities.
ParsedProfile parse_raw1(const ByteFile& f) {
    ParsedProfile p;
    p.extreme_max_start = -10000;
    // The sample name starts at 326 in real files.
    p.title = without_nuls(f.text(326, 32)) + " (RAW1)";
    p.anode = f.text(608, 2);
    p.lambda = check_finite(f.f64(616));
    p.lambda1 = check_finite(f.f64(624));
    p.lambda2 = check_finite(f.f64(632));
    const long n = f.i32(716);
    const double start = check_finite(f.f64(728));
    const double step = check_finite(f.f64(888));
    const int x = f.i32(968);
    if (n <= 0) throw ProfileRefused("The file holds no point.");
    const std::size_t data = 1016 + static_cast<std::size_t>(x > 0 ? x : 0);
    read_float_points(f, data, n, start, step, p);
    p.angle_min = p.angle.front();
    p.angle_max = p.angle.back();
    return p;
}

ParsedProfile parse_bruker(const std::filesystem::path& path) {
    const ByteFile f = ByteFile::load(path);
    std::string magic = f.text(0, std::min<std::size_t>(4, f.size()));
    while (!magic.empty() && static_cast<unsigned char>(magic.back()) <= ' ') magic.pop_back();
    if (magic == "RAW2") return parse_raw2(f);
    if (magic == "RAW") return parse_raw(f);
    if (magic == "RAW1") return parse_raw1(f);
    throw ProfileRefused("Unknown file type");
}

ParsedProfile parse_philips(const std::filesystem::path& path) {
    const ByteFile f = ByteFile::load(path);
    if (f.size() < 4 || f.text(2, 2) != "RD") throw ProfileRefused("It seems not to be a .RD Philips file");
    const bool long_header = f.text(0, 2) == "V5";
    ParsedProfile p;
    static constexpr const char* kAnodes[] = {"Cu", "Mo", "Co", "Fe", "Cr"};
    const uint8_t code = f.u8(85);
    if (code < 5) p.anode = kAnodes[code];
    p.lambda1 = check_finite(f.f64(94));
    p.lambda2 = check_finite(f.f64(102));
    p.ratio = check_finite(f.f64(110));
    p.title = std::string(trim_blanks(f.text(146, 20)));
    const double step = check_finite(f.f64(214));
    const double start = check_finite(f.f64(222));
    const double end = check_finite(f.f64(230));
    if (step == 0) throw ProfileRefused("The step of the file is 0: its points cannot be counted.");
    const double intervals = round_half_even((end - start) / step);
    if (!std::isfinite(intervals)) throw ProfileRefused("The file holds a value that is not a number.");
    // Clamp before converting: a far-off end must not overflow the integer.
    check_point_capacity(static_cast<long long>(std::clamp(intervals + 1, -1.0, 1e9)));
    const long n = intervals + 1 > 0 ? static_cast<long>(intervals) + 1 : 0;  // end before start: no point
    const std::size_t data = long_header ? 810 : 250;
    if (!f.has(data, static_cast<std::size_t>(n) * 2))
        throw IoError("The file ends before its last point (" + std::to_string(n) + " points announced).");
    p.angle.reserve(static_cast<std::size_t>(n));
    p.intensity.reserve(static_cast<std::size_t>(n));
    for (long i = 1; i <= n; ++i) {
        p.angle.push_back(point_angle(start, step, i));
        const double w = 0.1 * f.i16(data + static_cast<std::size_t>(i - 1) * 2);
        p.intensity.push_back(static_cast<float>(w * w));
    }
    p.lambda = mean_wavelength(p.lambda1, p.lambda2, p.ratio);
    p.angle_min = start;
    p.angle_max = end;
    return p;
}

void put_field(std::vector<uint8_t>& out, std::string_view text, int n) {
    TextField128 field;
    pad_field(text, field, n);
    out.insert(out.end(), field.begin(), field.begin() + n);
}

}  // namespace

bool read_bruker_profile() { return read_bruker_profile(profile.profile_file_name); }
bool read_bruker_profile(const std::filesystem::path& path) {
    return read_profile_with([&] { return parse_bruker(path); });
}

bool read_philips_profile() { return read_philips_profile(profile.profile_file_name); }
bool read_philips_profile(const std::filesystem::path& path) {
    return read_profile_with([&] { return parse_philips(path); });
}

void write_bruker_profile() { write_bruker_profile(profile.profile_save_name); }
void write_bruker_profile(const std::filesystem::path& path) {
    const int n = profile.profile_count;
    if (n < 1 || n > kMaxProfilePoints) throw RangeError("No pattern!");
    std::vector<uint8_t> out;
    out.reserve(316 + static_cast<std::size_t>(n) * 4);
    put_field(out, "RAW2", 4);
    put_i16(out, 1);
    put_field(out, "  " + crystal.work_title, 34);
    put_field(out, "from TORVAN", 128);
    put_field(out, date_of_writing(), 20);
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
    const double step = n > 1 ? (static_cast<double>(profile.profile_angle[n]) - profile.profile_angle[1]) / (n - 1) : 0.0;
    put_f32(out, static_cast<float>(step));
    put_f32(out, profile.profile_angle[1]);
    put_f32(out, static_cast<float>(0.5 * work_values.angle_min));
    for (int i = 0; i < 4; ++i) put_f32(out, 0.0f);
    for (int i = 0; i < 5; ++i) put_i16(out, 0);
    put_f32(out, 0.0f);
    put_f32(out, 0.0f);
    put_i16(out, 0);
    for (int i = 1; i <= n; ++i) put_f32(out, static_cast<float>(100.0 * profile.profile_intensity[i]));
    write_bytes(path, out);
}

}  // namespace torvan
