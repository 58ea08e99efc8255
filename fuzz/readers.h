// Every file reader as the program calls it, by harness name: shared by the fuzz harnesses
// and by the regression test that replays what they found.
#pragma once
#include <cstring>
#include <string>

#include "cell_files.h"
#include "fuzz_support.h"
#include "peak_files.h"
#include "profile_files.h"

namespace torvan::fuzz {

struct ReaderEntry {
    const char* harness;
    const char* file_name;
    std::string* name_global;
    bool (*read)();
    const char* (*check_accepted)();
};

inline const ReaderEntry kReaders[] = {
    {"fuzz_dif", "input.dif", &peaks.peak_file_name, [] { return read_bruker_peaks(); }, check_peaks_sound},
    {"fuzz_di", "input.di", &peaks.peak_file_name, [] { return read_philips_peaks(); }, check_peaks_sound},
    {"fuzz_xfit", "input.txt", &peaks.peak_file_name, [] { return read_xfit_peaks(); }, check_peaks_sound},
    {"fuzz_winfit", "input.dat", &peaks.peak_file_name, [] { return read_winfit_peaks(); }, check_peaks_sound},
    {"fuzz_raw", "input.raw", &profile.profile_file_name, [] { return read_bruker_profile(); }, check_profile_sound},
    {"fuzz_rd", "input.rd", &profile.profile_file_name, [] { return read_philips_profile(); }, check_profile_sound},
    {"fuzz_rietveld", "input.dat", &profile.profile_file_name, [] { return read_rietveld_profile(); },
     check_profile_sound},
    {"fuzz_cpi", "input.cpi", &profile.profile_file_name, [] { return read_cpi_profile(); }, check_profile_sound},
    {"fuzz_cry", "input.cry", &crystal.cell_file_name, [] { return read_cell_file(); }, check_cell_sound},
    {"fuzz_ics", "input.ics", &crystal.cell_file_name, [] { return read_icsd_cell(); }, check_cell_sound},
};

inline const ReaderEntry* find_reader(std::string_view harness) {
    for (const auto& e : kReaders)
        if (harness == e.harness) return &e;
    return nullptr;
}

inline const char* check_entry(const ReaderEntry& e, const uint8_t* data, size_t size) {
    return check_reader_call(data, size, e.file_name, *e.name_global, e.read, e.check_accepted);
}

inline int run_entry(const char* harness, const uint8_t* data, size_t size) {
    const ReaderEntry* e = find_reader(harness);
    if (!e) std::abort();
    return run_reader(data, size, e->file_name, *e->name_global, e->read, e->check_accepted);
}

}  // namespace torvan::fuzz
