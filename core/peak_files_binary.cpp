// Binary peak files: Bruker ".dif" (DIF1, DIF2; DIF2 also written) and Philips ".di".
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "errors.h"
#include "file_output.h"
#include "peak_file_finish.h"
#include "peak_files.h"
#include "text_scan.h"
#include "user_hooks.h"
#include "working_data.h"

namespace torvan {
namespace {

// A header count: never negative, never above the list, never beyond the bytes there are.
void check_record_count(const ByteView& f, int64_t n, std::size_t first_record, std::size_t record_size) {
    if (n < 0) refuse("The file announces an invalid number of peaks (" + std::to_string(n) + ").");
    if (n > kMaxPeaks)
        refuse("The file announces " + std::to_string(n) + " peaks; at most " + std::to_string(kMaxPeaks) +
               " can be read.");
    if (!f.has(first_record, 0)) refuse(peak_msg::kShortHeader);
    if (!f.has(first_record, static_cast<std::size_t>(n) * record_size)) refuse(peak_msg::kShortRecords);
}

// The n records of `record_size` bytes from `first`; `peak(offset)` gives the 2-theta and
// intensity of the record at that offset.
template <typename Peak>
GatheredPeaks read_records(const ByteView& f, int64_t n, std::size_t first, std::size_t record_size, Peak peak) {
    check_record_count(f, n, first, record_size);
    GatheredPeaks read;
    for (int64_t i = 0; i < n; ++i) {
        const auto [two_theta, intensity] = peak(first + record_size * static_cast<std::size_t>(i));
        read.add(two_theta, intensity);
    }
    return read;
}

// A header's radiation, refused unless every value is a number.
Radiation finite(const Radiation& r) {
    for (double v : {r.lambda, r.lambda1, r.lambda2, r.ratio})
        if (!std::isfinite(v)) refuse(peak_msg::kNotANumber);
    return r;
}

// The scaled peaks with the header's title, anode code and radiation.
PeakFileData with_header(GatheredPeaks read, const std::string& title, std::string anode, const Radiation& r) {
    PeakFileData list = finish_peak_list(std::move(read), FinishRule{});
    list.title = std::string(trim_blanks(title));
    list.anode = std::move(anode);
    list.radiation = r;
    return list;
}

// DIF2: a 256-byte block, a second block of H bytes (96 at least), then 16-byte records.
PeakFileData read_dif2(const ByteView& f) {
    if (!f.has(0, 352)) refuse(peak_msg::kShortHeader);
    const Radiation r = finite({0, f.f32(190), f.f32(194), f.f32(198)});
    const int h = f.i16(256);
    const std::size_t first = h > 96 ? 256 + static_cast<std::size_t>(h) : 352;
    GatheredPeaks read = read_records(f, f.i16(262), first, 16, [&](std::size_t off) {
        return std::pair<double, double>(f.f32(off), f.f32(off + 4));
    });
    return with_header(std::move(read), f.text(8, 32), f.text(188, 2), r);
}

// DIF1: a 1016-byte header plus X extra bytes, then 24-byte records. Its mean wavelength
// at 616 is superseded by the one at 960.
PeakFileData read_dif1(const ByteView& f) {
    if (!f.has(0, 1016)) refuse(peak_msg::kShortHeader);
    const Radiation r = finite({f.f64(960), f.f64(624), f.f64(632), f.f64(648)});
    const int32_t x = f.i32(968);
    const std::size_t first = 1016 + (x > 0 ? static_cast<std::size_t>(x) : 0);
    GatheredPeaks read = read_records(f, f.i32(720), first, 24, [&](std::size_t off) {
        return std::pair<double, double>(f.f64(off), f.f32(off + 8));
    });
    return with_header(std::move(read), f.text(326, 60), f.text(608, 4).substr(0, 2), r);
}

PeakFileData read_dif(Bytes bytes) {
    const ByteView f(bytes);
    if (!f.has(0, 4)) refuse(peak_msg::kShortHeader);
    const std::string_view magic = trim_trailing_blanks(as_text(f.span(0, 4)));
    if (magic == "DIF2") return read_dif2(f);
    if (magic == "DIF1") return read_dif1(f);
    refuse("Unknown file type!");
}

// Packed date: day in bits 0-4, month in bits 5-8, year (as stored) in bits 9-15.
std::string philips_date_text(uint16_t word) {
    const unsigned day = word & 0x1Fu;
    const unsigned month = (word >> 5) & 0x0Fu;
    const unsigned year = word >> 9;
    return "Date: " + std::to_string(day) + "/" + std::to_string(month) + "/" + std::to_string(year) + "/";
}

PeakFileData read_di(Bytes bytes) {
    const ByteView f(bytes);
    constexpr std::size_t kFirstRecord = 250;
    constexpr std::size_t kRecordSize = 12;
    if (!f.has(0, kFirstRecord)) refuse(peak_msg::kShortHeader);
    const Radiation r = finite({0, f.f64(94), f.f64(102), f.f64(110)});
    // Records run to the end of the file.
    const std::size_t bytes_left = f.size() - kFirstRecord;
    if (bytes_left % kRecordSize != 0) refuse(peak_msg::kShortRecords);
    const std::size_t n = bytes_left / kRecordSize;
    if (n > static_cast<std::size_t>(kMaxPeaks)) refuse(peak_msg::kTooManyPeaks);
    GatheredPeaks read = read_records(f, static_cast<int64_t>(n), kFirstRecord, kRecordSize, [&](std::size_t off) {
        return std::pair<double, double>(f.i16(off) * 0.005, f.i16(off + 4));
    });
    const float raw_max = read.raw_max;
    PeakFileData list = with_header(std::move(read), f.text(146, 20), std::string(philips_anode(f.u8(85))), r);
    list.work_title = philips_date_text(f.u16(122));
    list.running_max = raw_max;
    return list;
}

// A value as the 32-bit float of the file; the conversion must not overflow.
float to_f32(double v) {
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
        throw ArithmeticError("Floating point overflow: " + std::to_string(v) + " does not fit a peak file");
    return static_cast<float>(v);
}

void put_blanks(std::vector<uint8_t>& out, std::size_t n) { out.insert(out.end(), n, static_cast<uint8_t>(' ')); }

}  // namespace

ReadResult<PeakFileData> read_bruker_peaks(Bytes file) { return reader_answer([&] { return read_dif(file); }); }
ReadResult<PeakFileData> read_philips_peaks(Bytes file) { return reader_answer([&] { return read_di(file); }); }

void write_bruker_peaks(const std::filesystem::path& path) {
    const int n = peaks.peak_count;
    if (n < 0 || n > kMaxPeaks) throw RangeError("Range check error: peak count " + std::to_string(n));
    // The whole file is built first, so a value that cannot be written leaves no half file.
    std::vector<uint8_t> b;
    b.reserve(352 + 16 * static_cast<std::size_t>(n));
    put_text(b, "DIF2");
    put_i16(b, 1);
    put_blanks(b, 2);
    put_blanks(b, 32 + 148 + 2);  // title, rest of the block, anode code
    const float lambda = to_f32(work_values.work_lambda);
    put_f32(b, lambda);  // K-alpha1
    put_f32(b, lambda);  // K-alpha2
    put_f32(b, 1.0f);    // ratio
    put_blanks(b, 54);
    put_i16(b, 96);  // length of the second block
    put_blanks(b, 4);
    put_i16(b, static_cast<int16_t>(n));
    put_blanks(b, 10);
    put_f32(b, 0.0f);
    put_f32(b, to_f32(work_values.angle_min));
    put_blanks(b, 70);
    for (int i = 1; i <= n; ++i) {
        put_f32(b, to_f32(peaks.peak_angle[i]));
        put_f32(b, to_f32(peaks.peak_intensity[i]));
        put_blanks(b, 8);
    }
    write_bytes(path, b);
    std::error_code ec;
    const auto full = std::filesystem::absolute(path, ec);
    show_info("The peak positions were saved in the file " + (ec ? path.string() : full.string()));
}

}  // namespace torvan
