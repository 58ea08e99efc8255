// Bruker ".dif" peak lists: the reader of the layouts DIF2 and DIF1 and the DIF2 writer, over
// one table of each layout's fields.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "byte_layout.h"
#include "errors.h"
#include "file_output.h"
#include "peak_file_finish.h"
#include "peak_files.h"
#include "text_scan.h"
#include "user_hooks.h"
#include "working_data.h"

namespace torvan {
namespace {

// DIF2: a 256-byte block, a second block of 96 bytes or more, then 16-byte records.
namespace dif2 {
constexpr TextField magic{0, 4};
constexpr Field<int16_t> block_count{4};
constexpr TextField title{8, 32};
constexpr TextField anode{188, 2};
constexpr Field<float> kalpha1{190};
constexpr Field<float> kalpha2{194};
constexpr Field<float> ratio{198};
constexpr std::size_t block2 = 256;
constexpr Field<int16_t> block2_length{block2 + 0};
constexpr Field<int16_t> peak_count{block2 + 6};
constexpr Field<float> written_274{block2 + 18};  // 0, as instruments write it
constexpr Field<float> angle_min{block2 + 22};
constexpr int16_t kBlock2Length = 96;  // the shortest; the one written
constexpr std::size_t first_record = block2 + kBlock2Length;
constexpr std::size_t record_size = 16;
constexpr Field<float> peak_angle{0};  // in a record
constexpr Field<float> peak_intensity{4};
}  // namespace dif2

// DIF1: a 1016-byte header plus a supplementary block, then 24-byte records. Its mean
// wavelength at 616 is superseded by the one at 960.
namespace dif1 {
constexpr std::size_t header = 1016;
constexpr TextField title{326, 60};
constexpr TextField anode{608, 4};  // the code is its first two characters
constexpr Field<double> kalpha1{624};
constexpr Field<double> kalpha2{632};
constexpr Field<double> ratio{648};
constexpr Field<int32_t> peak_count{720};
constexpr Field<double> kalpha_mean{960};
constexpr Field<int32_t> supplementary_length{968};
constexpr std::size_t record_size = 24;
constexpr Field<double> peak_angle{0};  // in a record
constexpr Field<float> peak_intensity{8};
}  // namespace dif1

PeakFileData read_dif2(const ByteView& f) {
    using namespace dif2;
    if (!f.has(0, first_record)) refuse(peak_msg::kShortHeader);
    const Radiation r = finite_radiation({0, get(f, kalpha1), get(f, kalpha2), get(f, dif2::ratio)});
    const int h = get(f, block2_length);
    const std::size_t first = h > kBlock2Length ? block2 + static_cast<std::size_t>(h) : first_record;
    GatheredPeaks read = read_records(f, get(f, peak_count), first, record_size, [&](std::size_t off) {
        return std::pair<double, double>(get(f, peak_angle.at(off)), get(f, peak_intensity.at(off)));
    });
    return with_header(std::move(read), get(f, title), get(f, anode), r);
}

PeakFileData read_dif1(const ByteView& f) {
    using namespace dif1;
    if (!f.has(0, header)) refuse(peak_msg::kShortHeader);
    const Radiation r = finite_radiation({get(f, kalpha_mean), get(f, kalpha1), get(f, kalpha2), get(f, dif1::ratio)});
    const int32_t x = get(f, supplementary_length);
    const std::size_t first = header + (x > 0 ? static_cast<std::size_t>(x) : 0);
    GatheredPeaks read = read_records(f, get(f, peak_count), first, record_size, [&](std::size_t off) {
        return std::pair<double, double>(get(f, peak_angle.at(off)), get(f, peak_intensity.at(off)));
    });
    return with_header(std::move(read), get(f, title), get(f, anode).substr(0, 2), r);
}

PeakFileData read_dif(Bytes bytes) {
    const ByteView f(bytes);
    if (!f.has(0, 4)) refuse(peak_msg::kShortHeader);
    const std::string_view magic = trim_trailing_blanks(as_text(f.span(0, 4)));
    if (magic == "DIF2") return read_dif2(f);
    if (magic == "DIF1") return read_dif1(f);
    refuse("Unknown file type!");
}

// A value as the 32-bit float of the file; the conversion must not overflow.
float to_f32(double v) {
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
        throw ArithmeticError("Floating point overflow: " + std::to_string(v) + " does not fit a peak file");
    return static_cast<float>(v);
}

}  // namespace

ReadResult<PeakFileData> read_bruker_peaks(Bytes file) { return reader_answer([&] { return read_dif(file); }); }

void write_bruker_peaks(const std::filesystem::path& path) {
    using namespace dif2;
    const int n = peaks.peak_count;
    if (n < 0 || n > kMaxPeaks) throw RangeError("Range check error: peak count " + std::to_string(n));
    // The whole file is built first, so a value that cannot be written leaves no half file.
    // Every byte no field sets is a blank: the title and the anode code too.
    LayoutWriter b(first_record + record_size * static_cast<std::size_t>(n), ' ');
    b.put(magic, "DIF2");
    b.put(block_count, int16_t{1});
    const float lambda = to_f32(work_values.work_lambda);
    b.put(kalpha1, lambda);
    b.put(kalpha2, lambda);
    b.put(dif2::ratio, 1.0f);
    b.put(block2_length, kBlock2Length);
    b.put(peak_count, static_cast<int16_t>(n));
    b.put(written_274, 0.0f);
    b.put(dif2::angle_min, to_f32(work_values.angle_min));
    for (int i = 1; i <= n; ++i) {
        const std::size_t record = first_record + record_size * static_cast<std::size_t>(i - 1);
        b.put(peak_angle.at(record), to_f32(peaks.peak_angle[i]));
        b.put(peak_intensity.at(record), to_f32(peaks.peak_intensity[i]));
    }
    write_bytes(path, b.bytes());
    std::error_code ec;
    const auto full = std::filesystem::absolute(path, ec);
    show_info("The peak positions were saved in the file " + (ec ? path.string() : full.string()));
}

}  // namespace torvan
