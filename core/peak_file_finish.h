// What every peak reader shares: the peaks gathered from a file before they are
// accepted, the finishing steps (scaling, angle range, cap) and the refusal texts.
#pragma once
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "working_data.h"

namespace torvan {

// The peaks of one file, in file order, before anything of the working data changes.
struct GatheredPeaks {
    std::vector<double> angle;
    std::vector<double> intensity;
    float raw_max = 0;  // running maximum intensity, from 0, held as the 32-bit scratch maximum

    // Adds one peak; returns a refusal text for a count beyond 500 or a value that
    // cannot be held (not finite, or an intensity beyond a 32-bit float).
    std::optional<std::string> add(double two_theta, double intensity);
    int count() const { return static_cast<int>(angle.size()); }
};

struct FinishRule {
    bool scale = true;              // strongest peak becomes 100
    bool keep_raw_max = true;       // raw maximum stored in peak_int_max
    double cap_from = std::numeric_limits<double>::infinity();  // range top at or above this...
    double cap_to = 0;              // ...becomes this
};

// Writes the gathered peaks, their count, range, (by the rule) scaling and raw maximum, and
// the factor that gives the raw intensities back (peak_int_scale) into `list`. Returns a
// refusal text, with `list` possibly half written, when there is no peak or no positive
// intensity to scale by.
std::optional<std::string> finish_peak_list(const GatheredPeaks& read, const FinishRule& rule,
                                            TPeakList& list);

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

// The text of a file up to its first Ctrl-Z, split into lines (CR LF, LF or CR).
// IoError when the file cannot be read.
std::vector<std::string> read_peak_text_lines(const std::filesystem::path& path);

// Without leading and trailing blanks and control characters.
std::string trim_blanks(std::string_view s);

}  // namespace torvan
