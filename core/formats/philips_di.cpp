// Philips ".di" peak lists: read only.
#include <cstdint>
#include <string>
#include <utility>

#include "byte_layout.h"
#include "peak_file_finish.h"
#include "peak_files.h"
#include "working_data.h"

namespace torvan {
namespace {

namespace di {
// Offsets count bytes from the start of the file.
constexpr Field<uint8_t> anode_code{85};
constexpr Field<double> kalpha1{94};
constexpr Field<double> kalpha2{102};
constexpr Field<double> ratio{110};
constexpr Field<uint16_t> date{122};  // packed: day in bits 0-4, month 5-8, year (as stored) 9-15
constexpr TextField title{146, 20};
constexpr std::size_t first_record = 250;  // records run to the end of the file
constexpr std::size_t record_size = 12;
constexpr Field<int16_t> peak_angle{0};  // in a record: 2-theta / 0.005
constexpr Field<int16_t> peak_intensity{4};
}  // namespace di

// The year is printed as stored, and the text ends with a "/" after it.
std::string philips_date_text(uint16_t word) {
    const unsigned day = word & 0x1Fu;
    const unsigned month = (word >> 5) & 0x0Fu;
    const unsigned year = word >> 9;
    return "Date: " + std::to_string(day) + "/" + std::to_string(month) + "/" + std::to_string(year) + "/";
}

PeakFileData read_di(Bytes bytes) {
    using namespace di;
    const ByteView f(bytes);
    // The whole 250-byte header must be present before any field is read.
    if (!f.has(0, first_record)) refuse(peak_msg::kShortHeader);
    const Radiation r = finite_radiation({0, get(f, kalpha1), get(f, kalpha2), get(f, di::ratio)});
    // The records must fill the rest exactly: a 310-byte file leaves 60 bytes, or 5 records, while
    // 311 bytes is refused.
    const std::size_t bytes_left = f.size() - first_record;
    if (bytes_left % record_size != 0) refuse(peak_msg::kShortRecords);
    const std::size_t n = bytes_left / record_size;
    if (n > static_cast<std::size_t>(kMaxPeaks)) refuse(peak_msg::kTooManyPeaks);
    GatheredPeaks read = read_records(f, static_cast<int64_t>(n), first_record, record_size, [&](std::size_t off) {
        // The stored angle counts steps of 0.005 degrees, so a raw 4000 gives 20.0 degrees and the
        // int16 limit of 32767 gives 163.835.
        return std::pair<double, double>(get(f, peak_angle.at(off)) * 0.005, get(f, peak_intensity.at(off)));
    });
    // The header's title field and anode go to with_header; the work title is then set to the
    // packed date as text.
    PeakFileData list = with_header(std::move(read), get(f, title), std::string(philips_anode(get(f, anode_code))), r);
    list.work_title = philips_date_text(get(f, date));
    return list;
}

}  // namespace

ReadResult<PeakFileData> read_philips_peaks(Bytes file) { return reader_answer([&] { return read_di(file); }); }

}  // namespace torvan
