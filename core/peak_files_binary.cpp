// Binary peak files: Bruker ".dif" (DIF1, DIF2; DIF2 also written) and Philips ".di".
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "errors.h"
#include "file_input.h"
#include "peak_file_finish.h"
#include "peak_files.h"
#include "ui_hooks.h"
#include "working_data.h"

namespace torvan {
namespace {

using Refusal = std::optional<std::string>;

bool refuse(const std::string& text) {
    show_error(text);
    return false;
}

std::string trim_right(std::string s) {
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
    return s;
}

void clear_radiation(TPeakList& list) {
    list.peak_lambda = list.peak_lambda1 = list.peak_lambda2 = list.peak_ratio = 0;
    list.peak_angle_min = list.peak_angle_max = 0;
    list.peak_anode.clear();
}

// A header count: never negative, never above the list, never beyond the bytes there are.
Refusal check_record_count(const ByteFile& f, int64_t n, std::size_t first_record, std::size_t record_size) {
    if (n < 0) return "The file announces an invalid number of peaks (" + std::to_string(n) + ").";
    if (n > kMaxPeaks)
        return "The file announces " + std::to_string(n) + " peaks; at most " + std::to_string(kMaxPeaks) +
               " can be read.";
    if (!f.has(first_record, 0)) return std::string(peak_msg::kShortHeader);
    if (!f.has(first_record, static_cast<std::size_t>(n) * record_size)) return std::string(peak_msg::kShortRecords);
    return std::nullopt;
}

Refusal finite_radiation(double l1, double l2, double ratio, double mean = 0) {
    if (!std::isfinite(l1) || !std::isfinite(l2) || !std::isfinite(ratio) || !std::isfinite(mean))
        return std::string(peak_msg::kNotANumber);
    return std::nullopt;
}

// DIF2: a 256-byte block, a second block of H bytes (96 at least), then 16-byte records.
Refusal read_dif2(const ByteFile& f, TPeakList& next, GatheredPeaks& read) {
    if (!f.has(0, 352)) return std::string(peak_msg::kShortHeader);
    next.peak_title = trim_blanks(f.text(8, 32));
    next.peak_anode = f.text(188, 2);
    next.peak_lambda1 = f.f32(190);
    next.peak_lambda2 = f.f32(194);
    next.peak_ratio = f.f32(198);
    if (auto e = finite_radiation(next.peak_lambda1, next.peak_lambda2, next.peak_ratio)) return e;
    const int h = f.i16(256);
    const int n = f.i16(262);
    const std::size_t first = h > 96 ? 256 + static_cast<std::size_t>(h) : 352;
    if (auto e = check_record_count(f, n, first, 16)) return e;
    for (int i = 0; i < n; ++i) {
        const std::size_t off = first + 16 * static_cast<std::size_t>(i);
        if (auto e = read.add(f.f32(off), f.f32(off + 4))) return e;
    }
    return std::nullopt;
}

// DIF1: a 1016-byte header plus X extra bytes, then 24-byte records.
Refusal read_dif1(const ByteFile& f, TPeakList& next, GatheredPeaks& read) {
    if (!f.has(0, 1016)) return std::string(peak_msg::kShortHeader);
    next.peak_title = trim_blanks(f.text(326, 60));
    next.peak_anode = f.text(608, 4).substr(0, 2);
    next.peak_lambda1 = f.f64(624);
    next.peak_lambda2 = f.f64(632);
    next.peak_ratio = f.f64(648);
    // The mean at 616 is superseded by the one at 960.
    next.peak_lambda = f.f64(960);
    if (auto e = finite_radiation(next.peak_lambda1, next.peak_lambda2, next.peak_ratio, next.peak_lambda))
        return e;
    const int32_t n = f.i32(720);
    const int32_t x = f.i32(968);
    const std::size_t first = 1016 + (x > 0 ? static_cast<std::size_t>(x) : 0);
    if (auto e = check_record_count(f, n, first, 24)) return e;
    for (int i = 0; i < n; ++i) {
        const std::size_t off = first + 24 * static_cast<std::size_t>(i);
        if (auto e = read.add(f.f64(off), f.f32(off + 8))) return e;
    }
    return std::nullopt;
}

// The .di anode byte; its order is not that of anode_table.
std::string philips_anode(uint8_t code) {
    static constexpr const char* names[] = {"Cu", "Mo", "Co", "Fe", "Cr"};
    return code < 5 ? names[code] : "";
}

// Packed date: day in bits 0-4, month in bits 5-8, year (as stored) in bits 9-15.
std::string philips_date_text(uint16_t word) {
    const unsigned day = word & 0x1Fu;
    const unsigned month = (word >> 5) & 0x0Fu;
    const unsigned year = word >> 9;
    return "Date: " + std::to_string(day) + "/" + std::to_string(month) + "/" + std::to_string(year) + "/";
}

// A value as the 32-bit float of the file; the conversion must not overflow.
float to_f32(double v) {
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
        throw ArithmeticError("Floating point overflow: " + std::to_string(v) + " does not fit a peak file");
    return static_cast<float>(v);
}

void put_blanks(std::vector<uint8_t>& out, std::size_t n) { out.insert(out.end(), n, static_cast<uint8_t>(' ')); }

}  // namespace

bool read_bruker_peaks() { return read_bruker_peaks(peaks.peak_file_name); }

bool read_bruker_peaks(const std::filesystem::path& path) {
    try {
        const ByteFile f = ByteFile::load(path);
        if (!f.has(0, 4)) return refuse(peak_msg::kShortHeader);
        const std::string magic = trim_right(f.text(0, 4));
        TPeakList next = peaks;
        clear_radiation(next);
        GatheredPeaks read;
        Refusal err;
        if (magic == "DIF2")
            err = read_dif2(f, next, read);
        else if (magic == "DIF1")
            err = read_dif1(f, next, read);
        else
            return refuse("Unknown file type!");
        if (!err) err = finish_peak_list(read, FinishRule{}, next);
        if (err) return refuse(*err);
        peaks = std::move(next);
        return true;
    } catch (const IoError& e) {
        return refuse(e.what());
    }
}

bool read_philips_peaks() { return read_philips_peaks(peaks.peak_file_name); }

bool read_philips_peaks(const std::filesystem::path& path) {
    try {
        const ByteFile f = ByteFile::load(path);
        constexpr std::size_t kFirstRecord = 250;
        constexpr std::size_t kRecordSize = 12;
        if (!f.has(0, kFirstRecord)) return refuse(peak_msg::kShortHeader);
        TPeakList next = peaks;
        clear_radiation(next);
        next.peak_anode = philips_anode(f.u8(85));
        next.peak_lambda1 = f.f64(94);
        next.peak_lambda2 = f.f64(102);
        next.peak_ratio = f.f64(110);
        if (auto e = finite_radiation(next.peak_lambda1, next.peak_lambda2, next.peak_ratio)) return refuse(*e);
        const std::string date = philips_date_text(f.u16(122));
        next.peak_title = trim_blanks(f.text(146, 20));
        // Records run to the end of the file.
        const std::size_t bytes = f.size() - kFirstRecord;
        if (bytes % kRecordSize != 0) return refuse(peak_msg::kShortRecords);
        const std::size_t n = bytes / kRecordSize;
        if (n > static_cast<std::size_t>(kMaxPeaks)) return refuse(peak_msg::kTooManyPeaks);
        GatheredPeaks read;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t off = kFirstRecord + kRecordSize * i;
            if (auto e = read.add(f.i16(off) * 0.005, f.i16(off + 4))) return refuse(*e);
        }
        if (auto e = finish_peak_list(read, FinishRule{}, next)) return refuse(*e);
        peaks = std::move(next);
        crystal.work_title = date;
        norm_int_max = read.raw_max;
        return true;
    } catch (const IoError& e) {
        return refuse(e.what());
    }
}

void write_bruker_peaks() {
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
    const std::filesystem::path path(peaks.peak_file_name);
    write_bytes(path, b);
    std::error_code ec;
    const auto full = std::filesystem::absolute(path, ec);
    show_info("The peak positions were saved in the file " + (ec ? path.string() : full.string()));
}

}  // namespace torvan
