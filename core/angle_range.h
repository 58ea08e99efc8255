// A new 2-theta range applied to the loaded data: the range boxes, the re-read of each file
// by the rule of its opening, and the crops of the profile and of the peak list.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "file_formats.h"

namespace torvan {

// A range box: a number (leading blanks, "." as decimal point; an empty text is none), a
// theta value while theta is displayed, doubled into 2-theta, and a 2-theta value otherwise.
std::optional<double> read_range_box(std::string_view text, bool theta);

// The reader of a profile or a peak file, as at opening (reading_kind): the final extension
// of its name, in any case, else `file_kind`, the menu kind the file was opened (or saved)
// as; nullptr for no name, or for neither (0, a format that is not read).
ProfileReader profile_reader_for(const std::string& file_name, int file_kind);
PeakReader peak_reader_for(const std::string& file_name, int file_kind);

// Keeps the profile points inside [angle_min, angle_max] (both limits kept), stopping at the
// first point above the range, and rescales them so that the highest kept point is 100: the
// zero level stays that of the whole file, and profile_int_max follows, so the raw counts
// of the kept points stay right. A kept profile without a positive point is not rescaled.
// Returns the number kept, the new profile_count.
int crop_profile();

// Keeps the peaks inside [angle_min, angle_max] in list order, stopping at the first peak
// above the range; each keeps its intensity and its type. Returns the new peak_count.
int crop_peaks();

// A fingerprint of the peak list as a set of (angle, intensity) entries: a sort leaves it,
// any other change of the list changes it.
uint64_t peak_list_print();
// The list now is what its file holds (read from it, read and cropped, or written to it).
void mark_peaks_as_file();
// True while the list is still the one its file gave (an edit, a search or typed peaks
// end that): only then may a new range read the file again.
bool peaks_are_file();

// What re-Draw of the peak window keeps of a profile at most.
inline constexpr int kRedrawMaxPoints = 10000;

struct NewRange {
    double min = 0, max = 0;  // 2-theta
    // More kept profile points than this refuse the range.
    int max_profile_points = kMaxProfilePoints;
    // The profile's first and last angles show the range unless its file is read again.
    bool profile_shows_range = false;
};

// True when taking the range would drop peaks that no file gives back: some lie outside it
// and the list is not its file's (typed, edited or searched), or no reader takes that file.
// False for a range that is refused anyway (its limits not in increasing order).
bool range_loses_peaks(const NewRange& range);

// Takes a new range: the working and full ranges become it; the profile is read again
// from its file (with the reader of its opening), the peaks too while the list is still
// the file's, and both are cropped to the range. The radiation records that the user
// confirmed at loading are kept, whatever the files give. Read refusals are shown and the
// data in memory are cropped instead. Returns the refusal when the range is refused (its
// limits are not in increasing order, it keeps no profile point or no peak of a non-empty
// list, or more profile points than allowed): then nothing has changed.
std::optional<Refusal> apply_new_range(const NewRange& range);

// Refusal texts (and "More than N points of the pattern lie in this angle range!").
namespace range_msg {
inline constexpr const char* kNotIncreasing = "The low limit of the angle range must lie below its high limit!";
inline constexpr const char* kNoProfilePoint = "No point of the pattern lies in this angle range!";
inline constexpr const char* kNoPeak = "No measured peak lies in this angle range!";
}  // namespace range_msg

}  // namespace torvan
