// Readers and writers of measured powder patterns (profiles), one file per format under
// formats/: bruker_raw.cpp (".raw", read and written), rietveld_dat.cpp, sietronics_cpi.cpp
// (".cpi", read and written) and philips_rd.cpp.
//
// Each reader turns a file's bytes into a ProfileData or a refusal and touches nothing else;
// commit_profile_file() puts an accepted profile into the working profile:
//
//     if (!commit_profile_file(read_file(profile.profile_file_name, read_bruker_profile))) return;
//
// The writers write the working profile; they throw IoError when the file cannot be written.
#pragma once
#include <filesystem>
#include <string>

#include "file_input.h"
#include "working_data.h"

namespace torvan {

// A profile read from a file, before it replaces the working one. Its point lists are
// handed to the working profile as they are, without a copy.
struct ProfileData {
    std::string title;
    std::string anode;
    Radiation radiation;
    double angle_min = 0, angle_max = 0;  // the range as the format gives it
    float int_max = 0, int_min = 0;       // raw extremes the intensities were normalised with
    int32_t count = 0;
    List1<float, kMaxProfilePoints> angle;      // 2-theta of points 1..count
    List1<float, kMaxProfilePoints> intensity;  // normalised to 0..100
    // CPI: the anode_table row its anode code names. Its K-alpha1 and K-alpha2 (ratio 0.5)
    // complete the radiation only while no peaks and no calculated reflections are loaded.
    const TAnodeRow* anode_row = nullptr;
    // The menu kind (1 .raw, 2 Rietveld .dat, 3 .cpi, 4 .rd) the loader read it as: a new
    // range reads the file again with it when its name has no known extension.
    int32_t kind = 0;
};

// Bruker ".raw" in its variants "RAW2", "RAW" and "RAW1" (first range only).
ReadResult<ProfileData> read_bruker_profile(Bytes file);
// Philips ".rd" (versions "V5" and older).
ReadResult<ProfileData> read_philips_profile(Bytes file);
// Rietveld ".dat".
ReadResult<ProfileData> read_rietveld_profile(Bytes file);
// Sietronics CPI ".cpi".
ReadResult<ProfileData> read_cpi_profile(Bytes file);

// Replaces the working profile (points, count, title, radiation, range and raw extremes)
// with an accepted file and returns true; shows a refusal and returns false, with nothing
// changed.
bool commit_profile_file(ReadResult<ProfileData> read);

// ".raw" in the "RAW2" variant: intensities 100 times the normalised ones. Needs at least
// one point (the callers refuse an empty profile).
void write_bruker_profile(const std::filesystem::path& path);
// ".cpi": angles written with as many decimals as it takes to read every angle back as stored.
void write_cpi_profile(const std::filesystem::path& path);

}  // namespace torvan
