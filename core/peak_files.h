// Peak list files: the Bruker ".dif" (layouts DIF1 and DIF2) and Philips ".di" binary
// files, the XFIT ".txt" and WINFIT ".dat" text files, and the two writers (".dif" in
// the DIF2 layout, the ".prn" column file).
//
// Every reader parses the whole file first and replaces the working peak list
// (`peaks`) only when the file was accepted; it then returns true. A refused file is
// reported through show_error and leaves the peak list, and everything else, as it was.
// The no-argument forms read the file named by peaks.peak_file_name.
#pragma once
#include <filesystem>

namespace torvan {

// ".dif", DIF1 or DIF2: peaks, title and radiation (anode, K-alpha1, K-alpha2, ratio;
// DIF1 also the mean wavelength). Intensities scaled so that the strongest is 100.
bool read_bruker_peaks();
bool read_bruker_peaks(const std::filesystem::path& path);

// ".di": peaks, title and radiation; also sets crystal.work_title to the file's date text.
bool read_philips_peaks();
bool read_philips_peaks(const std::filesystem::path& path);

// XFIT ".txt", either layout. Leaves the radiation and the title as they are.
bool read_xfit_peaks();
bool read_xfit_peaks(const std::filesystem::path& path);

// WINFIT ".dat" (at most 50 peaks). Leaves the radiation as it is.
bool read_winfit_peaks();
bool read_winfit_peaks(const std::filesystem::path& path);

// Writes peaks.peak_file_name in the DIF2 layout from the peak list, work_lambda and
// angle_min, then tells the user where it went. IoError when the file cannot be
// written, ArithmeticError (before anything is written) for a value a 32-bit float
// cannot hold.
void write_bruker_peaks();

// Writes peaks.peak_file_name as a ".prn" column file: one 2-theta per line. IoError
// when the file cannot be written.
void write_column_peaks();

}  // namespace torvan
