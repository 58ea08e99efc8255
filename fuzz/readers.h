// Every reader harness by name: one per row of the format table ("fuzz_" + its name) and
// one for the space-group data files. Shared by the fuzzer and by the test that replays
// the inputs the fuzzer kept.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "file_formats.h"
#include "fuzz_support.h"
#include "reflections.h"
#include "space_groups.h"

namespace torvan::fuzz {

// One call of a reader on the input: it must change nothing, and what it accepts must be
// sound and commit into sound working data. Returns what went wrong, or nullptr.
template <typename T>
const char* check_reader(const uint8_t* data, size_t size, ReadResult<T> (*reader)(Bytes)) {
    quiet_hooks();
    fill_previous_data();
    const TWorkingData before = working_data;
    ReadResult<T> read = reader(Bytes(data, size));
    if (!(working_data == before)) return "a reader changed the working data";
    if (!read) return read.refusal().empty() ? "a refusal without a message" : nullptr;
    if (const char* what = check_sound(read.value())) return what;
    bool committed = false;
    if constexpr (std::is_same_v<T, PeakFileData>) committed = commit_peak_file(std::move(read));
    if constexpr (std::is_same_v<T, ProfileData>) committed = commit_profile_file(std::move(read));
    if constexpr (std::is_same_v<T, CellFileData>) committed = commit_cell_file(std::move(read));
    if (!committed) return "an accepted file was not committed";
    return check_working_data();
}

// The cubic space-group data file, read for the symbol the working data hold; what it
// accepts must drive a generation without harm.
inline const char* check_space_group_file(const uint8_t* data, size_t size) {
    quiet_hooks();
    fill_previous_data();
    work_values.start_dir = fuzz_dir().string();
    write_input(data, size, "C.pos");
    const TWorkingData before = working_data;
    const bool ready = read_space_group();
    if (const char* what = check_working_data()) return what;
    if (!ready) {
        // Only an undecoded word leaves the entry's lines in the tables.
        TWorkingData rest = working_data;
        rest.sg_conditions = before.sg_conditions;
        return rest == before ? nullptr : "a refused entry changed the working data";
    }
    crystal.cell = {5.43, 5.43, 5.43, 90, 90, 90};
    work_values.work_lambda = 1.5418;
    work_values.full_angle_min = 10;
    work_values.full_angle_max = 80;
    generate_reflections();
    return check_working_data();
}

// The check of a format's reader.
inline const char* check_format(const FileFormat& format, const uint8_t* data, size_t size) {
    return std::visit(
        [&](auto reader) -> const char* {
            if constexpr (std::is_same_v<decltype(reader), std::monostate>)
                return nullptr;
            else
                return check_reader(data, size, reader);
        },
        format.read);
}

struct Harness {
    std::string name;       // "fuzz_" + the format's name
    std::string extension;  // of the files that seed it, without the dot
    std::function<const char*(const uint8_t* data, size_t size)> check;
};

inline const std::vector<Harness>& harnesses() {
    static const std::vector<Harness> all = [] {
        std::vector<Harness> h;
        for (const FileFormat& f : file_formats()) {
            if (std::holds_alternative<std::monostate>(f.read)) continue;
            h.push_back({"fuzz_" + std::string(f.name), std::string(f.extension.substr(1)),
                         [&f](const uint8_t* d, size_t n) { return check_format(f, d, n); }});
        }
        h.push_back({"fuzz_spacegroups", "pos", check_space_group_file});
        return h;
    }();
    return all;
}

inline const Harness* find_harness(std::string_view name) {
    for (const auto& h : harnesses())
        if (h.name == name) return &h;
    return nullptr;
}

}  // namespace torvan::fuzz
