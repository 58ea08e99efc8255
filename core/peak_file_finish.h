// What every peak reader shares: the peaks gathered from a file, the finishing steps
// (scaling, angle range, cap) that make them a PeakFileData, and the refusal texts.
#pragma once
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "peak_files.h"

namespace torvan {

// The peaks of one file, in file order.
struct GatheredPeaks {
    std::vector<double> angle;
    std::vector<double> intensity;
    float raw_max = 0;  // running maximum intensity, from 0, held as the 32-bit scratch maximum

    // Adds one peak; refuses a count beyond 500 or a value that cannot be held (not finite,
    // or an intensity beyond a 32-bit float).
    void add(double two_theta, double intensity);
    int count() const { return static_cast<int>(angle.size()); }
};

struct FinishRule {
    bool scale = true;  // strongest peak becomes 100
    double cap_from = std::numeric_limits<double>::infinity();  // range top at or above this...
    double cap_to = 0;                                          // ...becomes this
};

// The gathered peaks scaled (by the rule), with their range, raw maximum and the factor that
// gives the raw intensities back. Refuses a list without peak or, when it is scaled, without
// a positive intensity to scale by.
PeakFileData finish_peak_list(GatheredPeaks read, const FinishRule& rule);

// The binary formats' records: `n` records of `record_size` bytes from `first`, refused unless
// the count is 0..500 and the file holds them all; `peak(offset)` gives the 2-theta and
// intensity of the record at that offset.
void check_record_count(const ByteView& f, int64_t n, std::size_t first_record, std::size_t record_size);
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
Radiation finite_radiation(const Radiation& r);
// The scaled peaks with the header's title (trimmed), anode code and radiation.
PeakFileData with_header(GatheredPeaks read, const std::string& title, std::string anode, const Radiation& r);

// Refusal texts shared by the readers.
namespace peak_msg {
inline constexpr const char* kNoPeak = "The file holds no peak.";
inline constexpr const char* kNoPositiveIntensity = "No peak of the file has a positive intensity.";
inline constexpr const char* kTooManyPeaks = "The file holds more than 500 peaks; at most 500 can be read.";
inline constexpr const char* kNotANumber = "The file holds a value that is not a number.";
inline constexpr const char* kOutOfRange = "The file holds a value out of range.";
inline constexpr const char* kShortHeader = "The file ends inside its header.";
inline constexpr const char* kShortRecords = "The file ends inside its peak records.";
}  // namespace peak_msg

}  // namespace torvan
