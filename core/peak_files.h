// Peak list files, one file per format under formats/: bruker_dif.cpp (".dif", layouts DIF1
// and DIF2 read, DIF2 written), philips_di.cpp, xfit_txt.cpp, winfit_dat.cpp, and
// column_prn.cpp (the ".prn" column file, written only).
//
// Each reader turns a file's bytes into a PeakFileData or a refusal and touches nothing
// else; commit_peak_file() puts an accepted list into the working peak list:
//
//     if (!commit_peak_file(read_file(peaks.peak_file_name, read_bruker_peaks))) return;
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "file_input.h"
#include "working_data.h"

namespace torvan {

// A peak list read from a file, before it replaces the working one.
struct PeakFileData {
    std::vector<double> angle;      // 2-theta of each peak, in file order (at most 500)
    std::vector<double> intensity;  // scaled so that the strongest is 100, where the format says so
    double angle_min = 0;           // first peak - 2 and last peak + 2, capped where the format says
    double angle_max = 0;
    double int_max = 0;             // the raw maximum before scaling, for peak_int_max
    double int_scale = 1;           // gives the raw intensities back: raw maximum / 100 when scaled
    std::string title;              // empty when the file holds none (XFIT): never another file's
    // Absent: the list keeps its anode code and radiation (XFIT, WINFIT).
    std::optional<std::string> anode;
    std::optional<Radiation> radiation;
    std::optional<std::string> work_title;  // the .di date text, which becomes the work title
};

// ".dif", DIF1 or DIF2: peaks, title and radiation (anode, K-alpha1, K-alpha2, ratio;
// DIF1 also the mean wavelength). Intensities scaled so that the strongest is 100.
ReadResult<PeakFileData> read_bruker_peaks(Bytes file);
// ".di": peaks, title, radiation and the date text.
ReadResult<PeakFileData> read_philips_peaks(Bytes file);
// XFIT ".txt", either layout; no radiation, and an empty title.
ReadResult<PeakFileData> read_xfit_peaks(Bytes file);
// WINFIT ".dat" (at most 50 peaks); no radiation.
ReadResult<PeakFileData> read_winfit_peaks(Bytes file);

// Replaces the working peak list (entries, count, range, raw maximum, title, and what the
// file gives of radiation and work title) with an accepted file and returns true; shows a
// refusal and returns false, with nothing changed.
bool commit_peak_file(ReadResult<PeakFileData> read);

// Writes `path` in the DIF2 layout from the peak list, work_lambda and angle_min, then
// tells the user where it went. IoError when the file cannot be written, ArithmeticError
// (before anything is written) for a value a 32-bit float cannot hold.
void write_bruker_peaks(const std::filesystem::path& path);

// Writes `path` as a ".prn" column file: one 2-theta per line. IoError when the file cannot
// be written.
void write_column_peaks(const std::filesystem::path& path);

}  // namespace torvan
