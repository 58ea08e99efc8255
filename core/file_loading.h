// Loading measured peaks and profiles: the kind of a chosen file from its name, the completion
// of a radiation from the anode table, and the steps that put a file the reader accepted into
// the working data. Nothing changes until every step has passed: a refused file, or one whose
// wavelength differs from the data already loaded, leaves the working data as it was.
#pragma once
#include <string>
#include <string_view>

#include "file_formats.h"
#include "working_data.h"

namespace torvan {

// The radiation of a peak list or a profile: its anode code (at most 2 characters once
// completed; "?" when not identified, "Xx" for another source) and its wavelengths.
struct RadiationRecord {
    std::string anode;
    Radiation radiation;
    bool operator==(const RadiationRecord&) const = default;
};

// How close a mean wavelength must lie to an anode's mean K-alpha to name that anode.
inline constexpr double kPeakAnodeTolerance = 0.005;
inline constexpr double kProfileAnodeTolerance = 0.01;

inline constexpr const char* kWavelengthDiffers =
    "The wavelength read in the file is different from the wavelength of the measured peaks";
inline constexpr const char* kNoMeanWavelength =
    "The wavelengths read in the file give no mean wavelength";

// Fills what the record lacks from anode_table: K-alpha1 and K-alpha2 of a named anode (also
// over a K-alpha1 the file gave when only K-alpha2 is missing), the mean from them, the anode
// of a mean within `tolerance` of a table mean when no anode is named, ratio 0.5 when none.
void complete_radiation(RadiationRecord& record, double tolerance);

// The kind (1 .dif, 2 XFIT .txt, 3 WINFIT .dat, 4 .di) of a peak file chosen from the menu
// item of `kind`: the final extension of its name, in any case, names it (reading_kind of
// the format table); a name without a known one keeps the item's kind.
int peak_kind_from_name(std::string_view path, int kind);
// The same for profiles: 1 .raw, 2 Rietveld .dat, 3 .cpi, 4 .rd.
int profile_kind_from_name(std::string_view path, int kind);

// The format of a menu kind (1 to 4): the kind-th row of the open dialog's filter list.
// RangeError for another kind.
const FileFormat& peak_file_format(int kind);
const FileFormat& profile_file_format(int kind);

// XFIT and WINFIT peak files carry no wavelength (their rows say so): the user gives it
// before the file is read.
bool peak_kind_needs_radiation(int kind);

// The wavelength that new data must agree with: the mean wavelength of the peak list, or of
// the profile drawn, while there is one; 0 when there is none (the new data's is adopted).
double loaded_peak_lambda();
double loaded_profile_lambda();
// True when data of wavelength `lambda` may join data of wavelength `other`: no other data
// (0), or the two differ by 0.01 angstrom at most.
bool wavelength_agrees(double other, double lambda);

// What a load did.
enum class Taken {
    nothing,  // refused: its message was shown and nothing changed
    joined,   // taken; the data already loaded keep the working wavelength and range
    adopted,  // taken; its wavelength and range became the working ones
};

// The last steps of a peak load: shows a refusal; completes the radiation (the file's for
// kinds 1 and 4, `given` by the user for kinds 2 and 3) and checks it against the profile;
// then replaces the peak list (every peak type 1), forgets the pairs, names the file, and
// when no profile gives the wavelength adopts the list's wavelength and range (the current
// low angle kept at 0 or above). Nothing, with the message shown, when the file was refused
// or its wavelength differs from the profile's.
Taken take_peak_file(ReadResult<PeakFileData> read, const std::string& path, int kind, const RadiationRecord* given);

// The same for a profile the reader accepted, with the file's radiation or the one `given`
// by the user in its place. With `replaces_peaks` the peak list is emptied when the profile
// is taken, and the wavelength is not checked against it.
Taken take_profile(ProfileData& read, const std::string& path, const RadiationRecord* given, bool replaces_peaks);

// Empties the peak list, or the profile (its name too), with its radiation: a later load is
// compared with what is loaded, not with what is gone.
void forget_peak_list();
void forget_profile();

}  // namespace torvan
