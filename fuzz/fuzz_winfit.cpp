/*
 * Runs the read_winfit_peaks reader on each input through run_reader, saved as input.dat, with
 * check_peaks_sound.
 */
#include "fuzz_support.h"
#include "peak_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace torvan;
    return fuzz::run_reader(data, size, "input.dat", peaks.peak_file_name, [] { return read_winfit_peaks(); }, fuzz::check_peaks_sound);
}
