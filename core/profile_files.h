// Readers and writers of measured powder patterns (profiles).
// The readers take the file name from profile.profile_file_name, the writers from
// profile.profile_save_name; the variants taking a path are for tests and tools.
// A reader replaces the working profile only when it accepted the whole file; otherwise
// it shows why through show_error, leaves the profile as it was and returns false.
// Writers throw IoError when the file cannot be written.
#pragma once
#include <filesystem>

namespace torvan {

// Bruker ".raw" in its variants "RAW2", "RAW" and "RAW1" (first range only).
bool read_bruker_profile();
bool read_bruker_profile(const std::filesystem::path& path);

// Philips ".rd" (versions "V5" and older).
bool read_philips_profile();
bool read_philips_profile(const std::filesystem::path& path);

// Rietveld ".dat".
bool read_rietveld_profile();
bool read_rietveld_profile(const std::filesystem::path& path);

// Sietronics CPI ".cpi".
bool read_cpi_profile();
bool read_cpi_profile(const std::filesystem::path& path);

// ".raw" in the "RAW2" variant: intensities 100 times the normalised ones. Needs at least
// one point (the callers refuse an empty profile).
void write_bruker_profile();
void write_bruker_profile(const std::filesystem::path& path);

// ".cpi": angles written with as many decimals as it takes to read every angle back as stored.
void write_cpi_profile();
void write_cpi_profile(const std::filesystem::path& path);

}  // namespace torvan
