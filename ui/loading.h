// Opening measured peaks and profiles from the File menus and the pop-up menus: the open
// dialogs, the "Lambda missing" dialog for a file without a wavelength, and the refresh of
// every window once a file is loaded. A cancelled dialog or a refused file changes nothing.
#pragma once
#include <string>

#include "file_loading.h"
#include "profile_files.h"

namespace torvan {

// Peak files of kind 1 .dif, 2 XFIT .txt, 3 WINFIT .dat, 4 .di: the open dialog, then the
// load, or for kinds 2 and 3 the "Lambda missing" dialog, whose OK loads the file.
void open_peak_file(int kind);
// Reads the peak file and shows the new list everywhere; `given` is the radiation the user
// gave for kinds 2 and 3. False when the file was refused or its wavelength differs.
bool load_peak_file(const std::string& path, int kind, const RadiationRecord* given);

// Profiles of kind 1 .raw, 2 Rietveld .dat, 3 .cpi, 4 .rd: the open dialog, then the load,
// or the "Lambda missing" dialog when the file gives no wavelength. With `replaces_peaks`
// (the peak window's Rietveld, CPI and Philips items) the peak list goes with the old profile.
void open_profile(int kind, bool replaces_peaks = false);
// Takes a profile that was read and shows it everywhere. False when its wavelength differs
// from the peaks'.
bool finish_profile(ProfileData& read, const std::string& path, const RadiationRecord* given, bool replaces_peaks);

}  // namespace torvan
